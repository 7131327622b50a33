#include "ui/core/widgets/metric_grid.h"

#include <QGridLayout>
#include <algorithm>
#include <cmath>

#include "ui/core/widgets/metric_card.h"

namespace kavro {

namespace {

constexpr int spacing = 16;

}  // namespace

MetricGrid::MetricGrid(Rule rule, QWidget* parent)
    : QWidget(parent), rule_(rule), grid_(new QGridLayout(this)), ratio_(rule.wideRatio) {
    setObjectName(QStringLiteral("metricGrid"));
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(spacing);
}

void MetricGrid::setFigures(const QList<Figure>& figures) {
    for (MetricCard* card : cards_) delete card;
    cards_.clear();
    for (const Figure& figure : figures) cards_.append(new MetricCard(figure.label, figure.value, figure.icon, this));
    arrange();
}

void MetricGrid::fitPageWidth(int pageWidth) {
    const int columns = pageWidth >= rule_.fourColumnsFrom ? 4 : pageWidth >= rule_.twoColumnsFrom ? 2 : 1;
    const double ratio = pageWidth >= rule_.twoColumnsFrom ? rule_.wideRatio : rule_.narrowRatio;
    if (pageWidth != pageWidth_) {
        pageWidth_ = pageWidth;
        sizedFor_ = 0;
    }
    if (columns == columns_ && ratio == ratio_) {
        sizeCards();
        return;
    }
    columns_ = columns;
    ratio_ = ratio;
    arrange();
}

void MetricGrid::arrange() {
    for (MetricCard* card : cards_) grid_->removeWidget(card);
    for (int column = 0; column < 4; ++column) grid_->setColumnStretch(column, column < columns_ ? 1 : 0);
    for (int i = 0; i < cards_.size(); ++i) grid_->addWidget(cards_[i], i / columns_, i % columns_);
    sizeCards();
}

void MetricGrid::sizeCards() {
    // Sized for the widest the grid has been at this width of the page. The scroll bar that comes
    // once a page grows taller than its area takes its width from the grid: cards made lower by
    // it could make the page fit without the bar, and the page was fitted for the bar and for no
    // bar in turn until the stack ran out.
    sizedFor_ = std::max(sizedFor_, width());
    const int cardWidth = (sizedFor_ - (columns_ - 1) * spacing) / columns_;
    const int height = std::max(1, static_cast<int>(std::lround(cardWidth / ratio_)));
    for (MetricCard* card : cards_) card->setFixedHeight(height);
}

void MetricGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sizeCards();
}

}  // namespace kavro
