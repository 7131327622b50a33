#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <string>

namespace kavro {

class KavroRepository;

// How far the build of the product search index has got, for the searches that wait for it: read
// from the repository every few hundred milliseconds while a build runs, and not at all otherwise.
// A build starts inside a listing, so whoever lists products calls check() after it.
class SearchIndexProgress : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{300};

    explicit SearchIndexProgress(KavroRepository& repository, QObject* parent = nullptr);

    // The build's percent; none when no build runs.
    std::optional<int> progress() const { return progress_; }
    // "Готовим поиск товаров: 42 %" while a build runs, empty otherwise.
    std::string text() const;

    // Reads the progress now, and keeps reading it while a build runs.
    void check();
    // Whether it reads the progress on a timer: only while a build runs.
    bool polling() const { return timer_.isActive(); }

signals:
    // The progress changed, a build began or a build ended.
    void changed();

private:
    KavroRepository& repository_;
    QTimer timer_;
    std::optional<int> progress_;
};

}  // namespace kavro
