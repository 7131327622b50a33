#include "ui/core/widgets/window_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace kavro {

namespace {

// The frame of a desktop's window before the window system has framed ours: thin borders and a
// title bar.
constexpr QMargins kUsualDecoration(8, 40, 8, 8);

QScreen* screenOf(const QWidget& window) {
    QScreen* screen = window.screen();
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// Refits the window when it goes to another screen, or its screen's free area changes (a smaller
// resolution, a taskbar put up): a window larger than the new area shrinks to it.
class ScreenWatch : public QObject {
public:
    explicit ScreenWatch(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

    void fit(bool centre) {
        if (window_.isMaximized() || window_.isFullScreen()) return;
        QScreen* screen = screenOf(window_);
        if (screen == nullptr) return;
        const WindowPlace place =
            placeWithin(window_.size(), centre ? std::optional<QPoint>() : std::optional<QPoint>(window_.pos()),
                        screen->availableGeometry(), windowDecoration(&window_), window_.minimumSize());
        if (place.size != window_.size()) window_.resize(place.size);
        if (place.frameAt != window_.pos()) window_.move(place.frameAt);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show && window_.windowHandle() != nullptr && !watching_) {
            watching_ = true;
            connect(window_.windowHandle(), &QWindow::screenChanged, this, [this](QScreen* screen) {
                watchScreen(screen);
                fit(false);
            });
            watchScreen(window_.windowHandle()->screen());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watchScreen(QScreen* screen) {
        if (screen_ != nullptr) disconnect(screen_, nullptr, this, nullptr);
        screen_ = screen;
        if (screen_ != nullptr) connect(screen_, &QScreen::availableGeometryChanged, this, [this] { fit(false); });
    }

    QWidget& window_;
    QPointer<QScreen> screen_;
    bool watching_ = false;
};

}  // namespace

QMargins windowDecoration(const QWidget* window) {
    if (window != nullptr && window->windowHandle() != nullptr) {
        const QMargins reported = window->windowHandle()->frameMargins();
        if (!reported.isNull()) return reported;
    }
    return kUsualDecoration;
}

WindowPlace placeWithin(QSize wanted, std::optional<QPoint> frameAt, const QRect& available, const QMargins& decoration,
                        QSize least) {
    const QSize frame(decoration.left() + decoration.right(), decoration.top() + decoration.bottom());
    const QSize size = wanted.boundedTo(available.size() - frame).expandedTo(least);
    const QSize outer = size + frame;
    QPoint at = frameAt.value_or(QPoint(available.x() + (available.width() - outer.width()) / 2,
                                        available.y() + (available.height() - outer.height()) / 2));
    // Whole on the free area; a window that cannot be (its least size is larger) keeps its top
    // left corner, with the title bar, in view.
    at.setX(std::max(available.left(), std::min(at.x(), available.right() + 1 - outer.width())));
    at.setY(std::max(available.top(), std::min(at.y(), available.bottom() + 1 - outer.height())));
    return {at, size};
}

void keepWithinScreen(QWidget& window) {
    auto* watch = new ScreenWatch(window);
    watch->fit(true);
}

}  // namespace kavro
