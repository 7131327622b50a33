/*
 * Polls the products repository for the search index build's percent: check() starts the timer
 * when a build is reported and stops it when none is, and signals only when the value read differs
 * from the one held.
 */
#include "ui/view_models/search_index_progress.h"

#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"

namespace kavro {

SearchIndexProgress::SearchIndexProgress(KavroRepository& repository, QObject* parent)
    : QObject(parent), repository_(repository) {
    timer_.setInterval(pollInterval);
    connect(&timer_, &QTimer::timeout, this, &SearchIndexProgress::check);
    check();
}

std::string SearchIndexProgress::text() const {
    if (!progress_) return {};
    return "Готовим поиск товаров: " + std::to_string(*progress_) + "\u00a0%";
}

void SearchIndexProgress::check() {
    const std::optional<int> now = repository_.products().searchIndexProgress();
    if (now) {
        if (!timer_.isActive()) timer_.start();
    } else {
        timer_.stop();
    }
    // Two empty optionals, or the same percent twice, count as equal and notify nobody.
    if (now == progress_) return;
    progress_ = now;
    emit changed();
}

}  // namespace kavro
