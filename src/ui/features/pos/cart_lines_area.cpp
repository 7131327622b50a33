#include "ui/features/pos/cart_lines_area.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace kavro {

CartLinesArea::CartLinesArea(QWidget* parent) : QScrollArea(parent) {
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fit(); });
}

void CartLinesArea::setLines(const std::vector<QWidget*>& lines) {
    for (const QPointer<QWidget>& line : lines_) {
        if (line) line->removeEventFilter(this);
    }
    lines_.assign(lines.begin(), lines.end());
    for (QWidget* line : lines) line->installEventFilter(this);
    fit();
}

void CartLinesArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fitLater();
}

bool CartLinesArea::eventFilter(QObject* watched, QEvent* event) {
    // A line came, went or wrapped its name anew, or the content took another height. The scroll
    // area watches its content itself.
    const bool line =
        std::any_of(lines_.begin(), lines_.end(), [watched](const QPointer<QWidget>& l) { return l == watched; });
    if ((line && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) ||
        (watched == widget() && event->type() == QEvent::Resize)) {
        fitLater();
    }
    return QScrollArea::eventFilter(watched, event);
}

void CartLinesArea::fitLater() {
    // Once the content's layout has placed every line: fitted while it is at work, the view
    // changed the content's size under it and lines were left where they were.
    if (fitPending_) return;
    fitPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            fitPending_ = false;
            fit();
        },
        Qt::QueuedConnection);
}

void CartLinesArea::fit() {
    if (fitting_ || widget() == nullptr) return;
    const QScopedValueRollback<bool> guard(fitting_, true);
    // The lines' spans in the content, from their tops to just under them.
    std::vector<std::pair<int, int>> spans;
    for (const QPointer<QWidget>& line : lines_) {
        if (line && line->parentWidget() == widget() && !line->isHidden()) {
            spans.emplace_back(line->y(), line->y() + line->height());
        }
    }
    std::sort(spans.begin(), spans.end());
    const int full = viewport()->height() + cut_;
    QScrollBar* bar = verticalScrollBar();
    int top = bar->value();
    if (!spans.empty() && std::none_of(spans.begin(), spans.end(), [top](const auto& s) { return s.first == top; })) {
        // Between two lines' tops: on to the next one in the way it went, a line at a time.
        const auto next = std::find_if(spans.begin(), spans.end(), [top](const auto& s) { return s.first > top; });
        if (top > lastTop_ && next != spans.end()) {
            top = next->first;
        } else {
            top = next == spans.begin() ? 0 : std::prev(next)->first;
        }
    }
    // The view ends above the first line that does not fit whole from the top (a line taller than
    // the view shows what it can), and, scrolled down to the last lines, under the last one, so
    // that it cannot scroll past a line's top. Lines that all fit from the first leave the view
    // whole: the lines' width then never depends on the cut.
    int cut = 0;
    const auto crossing = std::find_if(spans.begin(), spans.end(),
                                       [&](const auto& s) { return s.first >= top && s.second > top + full; });
    if (crossing != spans.end()) {
        if (crossing->first > top) cut = top + full - crossing->first;
    } else if (top > 0 && !spans.empty()) {
        cut = std::max(0, top + full - spans.back().second);
    }
    if (cut != cut_) {
        cut_ = cut;
        setViewportMargins(0, 0, 0, cut_);
    }
    if (bar->value() != top) bar->setValue(top);
    lastTop_ = bar->value();
}

}  // namespace kavro
