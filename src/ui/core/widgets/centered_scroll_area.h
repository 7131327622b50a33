#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace kavro {

// A frameless scroll area showing a column centred in it: the column is as wide as the area
// less a margin at each side, at most maxWidth, so its texts wrap instead of running off to the
// side. It scrolls up and down once the window is lower than the column, never sideways.
class CenteredScrollArea : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int sideMargin = 24;

    CenteredScrollArea(QWidget* column, int maxWidth, QWidget* parent = nullptr);

protected:
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Gives the content the height the column needs now, without waiting a turn of the event loop.
    void refit();

    QWidget* column_;
    QVBoxLayout* layout_;
    int maxWidth_;
};

}  // namespace kavro
