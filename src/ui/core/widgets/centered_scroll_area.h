#pragma once

#include "ui/core/widgets/column_scroll_area.h"

class QVBoxLayout;

namespace kavro {

// A frameless scroll area showing a column centred in it: the column is as wide as the area
// less a margin at each side, at most maxWidth, so its texts wrap instead of running off to the
// side. It scrolls up and down once the window is lower than the column, never sideways.
class CenteredScrollArea : public ColumnScrollArea {
    Q_OBJECT
public:
    static constexpr int sideMargin = 24;

    CenteredScrollArea(QWidget* column, int maxWidth, QWidget* parent = nullptr);

protected:
    bool viewportEvent(QEvent* event) override;

private:
    QWidget* column_;
    QVBoxLayout* layout_;
    int maxWidth_;
};

}  // namespace kavro
