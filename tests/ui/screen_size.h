#pragma once

#include <QJsonObject>
#include <QSize>

namespace kavro::test {

// Gives the offscreen platform's one screen the size of a real one (a 1366×768 laptop, a 840 px
// high desktop) while it lives, so that what the program fits to its screen can be seen there.
class ScopedScreenSize {
public:
    explicit ScopedScreenSize(QSize size);
    ~ScopedScreenSize();
    ScopedScreenSize(const ScopedScreenSize&) = delete;
    ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;

private:
    QJsonObject before_;
};

// A window on its screen, as a test looks at a screen in both: the laptop's default window on a
// 1366×768 screen, and the narrow 700×800 window on a desktop screen.
struct ScreenAndWindow {
    QSize screen;
    QSize window;
};
inline const ScreenAndWindow kLaptopAndNarrowWindows[] = {{{1366, 768}, {1366, 720}}, {{1400, 840}, {700, 800}}};

}  // namespace kavro::test
