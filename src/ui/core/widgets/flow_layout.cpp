/*
 * Lays widgets out in lines that wrap when the width runs out, each line pushed to the right edge
 * and its items centred on the line's height. sizeHint asks for every item on one line,
 * minimumSize for the largest single item, and heightForWidth runs the same arrange pass as
 * setGeometry but moves nothing. The layout owns its items and deletes them with itself.
 */
#include "ui/core/widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace kavro {

// Margins start at zero, so a widget holding this layout adds no margin of its own around the
// actions.
FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// takeAt gives null once the list is empty, which ends the loop; every item taken is deleted here
// because the layout owns it.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        const QSize hint = item->sizeHint();
        width += hint.width() + (width > 0 ? spacing_ : 0);
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Fills lines from the top; each line is pushed to the right edge. Returns the height used.
int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.top();
    int index = 0;
    while (index < items_.size()) {
        int lineWidth = 0;
        int lineHeight = 0;
        int end = index;
        while (end < items_.size()) {
            const QSize hint = items_.at(end)->sizeHint();
            // The spacing goes only between items, never before a line's first.
            const int next = lineWidth + (end > index ? spacing_ : 0) + hint.width();
            // A line's first item is always taken, even when wider than the area, so the loop
            // always moves on. Example: width 300, spacing 8, hints 120, 120, 80 give 120, then
            // 248, then 336 > 300, so the line breaks and the 80 starts the next one.
            if (end > index && next > area.width()) break;
            lineWidth = next;
            lineHeight = std::max(lineHeight, hint.height());
            ++end;
        }
        if (apply) {
            // The line starts at the right edge less its width; max with the left edge keeps an
            // over-wide line from starting left of the area.
            int x = area.right() + 1 - lineWidth;
            for (int i = index; i < end; ++i) {
                QLayoutItem* item = items_.at(i);
                const QSize hint = item->sizeHint();
                item->setGeometry(QRect(QPoint(std::max(x, area.left()), y + (lineHeight - hint.height()) / 2), hint));
                x += hint.width() + spacing_;
            }
        }
        y += lineHeight + spacing_;
        index = end;
    }
    const QMargins m = contentsMargins();
    // The spacing added after the last line is taken off; y began at rect.top plus the top margin,
    // so this counts both margins. With no items only the margins remain.
    return items_.isEmpty() ? m.top() + m.bottom() : y - spacing_ - rect.top() + m.bottom();
}

}  // namespace kavro
