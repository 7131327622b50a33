#pragma once

#include <QPointer>
#include <QScrollArea>
#include <vector>

namespace kavro {

// The till's receipt lines as the cart shows them: whole lines only. It scrolls from one line's
// top to another's, and the room under the last line that fits whole stays empty, so that no line
// shows its name without its price × quantity.
class CartLinesArea : public QScrollArea {
    Q_OBJECT
public:
    explicit CartLinesArea(QWidget* parent = nullptr);

    // The lines in the content widget, top to bottom.
    void setLines(const std::vector<QWidget*>& lines);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Puts the view's top on a line's top and ends the view under the last line that fits.
    void fit();
    void fitLater();

    std::vector<QPointer<QWidget>> lines_;
    // The view's height kept empty under the last whole line.
    int cut_ = 0;
    int lastTop_ = 0;
    bool fitting_ = false;
    bool fitPending_ = false;
};

}  // namespace kavro
