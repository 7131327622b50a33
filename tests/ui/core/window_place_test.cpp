// Where the window opens on its screen and where a menu opens in the window: whole, whatever
// the screen's free area and wherever the point.

#include <QGuiApplication>
#include <QScreen>

#include "screen_size.h"
#include "ui/core/widgets/menu_placement.h"
#include "ui/core/widgets/window_fit.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

constexpr QSize kWanted(1280, 800);
constexpr QSize kLeast(360, 360);
constexpr QMargins kFrame(8, 40, 8, 8);

TEST(WindowPlaceTest, TheWindowTakesTheFreeAreaOfItsScreenFrameIncluded) {
    struct Case {
        const char* screen;
        QRect available;
        std::optional<QPoint> frameAt;
        QPoint placedAt;
        QSize size;
    };
    const Case cases[] = {
        // A laptop with its taskbar at the foot: the window, title bar and all, above it.
        {"1366x768, taskbar of 40", {0, 0, 1366, 728}, std::nullopt, {35, 0}, {1280, 680}},
        // The taskbar at the top: the window starts under it.
        {"1366x768, taskbar on top", {0, 40, 1366, 728}, std::nullopt, {35, 40}, {1280, 680}},
        {"full HD", {0, 0, 1920, 1040}, std::nullopt, {312, 96}, {1280, 800}},
        // A place kept from a larger screen: moved back onto this one.
        {"kept at the right", {0, 0, 1366, 728}, QPoint(900, 300), {70, 0}, {1280, 680}},
        {"kept in view", {0, 0, 1920, 1040}, QPoint(100, 50), {100, 50}, {1280, 800}},
        // Smaller than the least size: the least size, its title bar in view.
        {"tiny", {0, 0, 320, 300}, std::nullopt, {0, 0}, {360, 360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const WindowPlace place = placeWithin(kWanted, c.frameAt, c.available, kFrame, kLeast);
        EXPECT_EQ(place.size, c.size);
        EXPECT_EQ(place.frameAt, c.placedAt);
        const QRect frame(place.frameAt, place.size.grownBy(kFrame));
        if (c.size != kLeast) {
            EXPECT_TRUE(c.available.contains(frame));
        }
    }
}

class FirstWindowTest : public UiTest {};

TEST_F(FirstWindowTest, OnALaptopScreenTheFirstWindowOpensWholeAboveItsFoot) {
    const ScopedScreenSize laptop(QSize(1366, 768));
    start();
    QScreen* screen = window_->screen();
    ASSERT_EQ(screen->size(), QSize(1366, 768));
    const QRect frame = window_->frameGeometry();
    EXPECT_TRUE(screen->availableGeometry().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_EQ(window_->width(), 1280);
    EXPECT_LE(window_->height() + windowDecoration(window_.get()).top() + windowDecoration(window_.get()).bottom(),
              768);
    saveScreenshot(*window_, QStringLiteral("first-window-1366x768"));
}

TEST_F(FirstWindowTest, OnALargeScreenItOpensAtItsOwnSizeAndShrinksWhenTheScreenDoes) {
    const ScopedScreenSize large(QSize(1920, 1080));
    start();
    EXPECT_EQ(window_->size(), kWanted);
    {
        const ScopedScreenSize laptop(QSize(1366, 768));
        settle();
        EXPECT_TRUE(window_->screen()->availableGeometry().contains(window_->frameGeometry()));
    }
}

TEST(MenuPlaceTest, AMenuOpensWithinTheWindow) {
    const QRect window(100, 50, 700, 800);
    const QSize menu(191, 170);
    struct Case {
        const char* where;
        QPoint at;
        QPoint placed;
    };
    const Case cases[] = {
        {"room enough", {300, 200}, {300, 200}},
        // The goods row menu at 700 px: its last column, at the window's right edge.
        {"at the right edge", {752, 300}, {609, 300}},
        {"near the foot", {300, 760}, {300, 590}},
        {"in the corner", {790, 845}, {609, 675}},
        {"before the left edge", {40, 20}, {100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const QPoint placed = menuPlaceWithin(menu, c.at, window);
        EXPECT_EQ(placed, c.placed);
        EXPECT_TRUE(window.contains(QRect(placed, menu)));
    }
}

}  // namespace
}  // namespace kavro::test
