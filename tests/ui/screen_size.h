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

}  // namespace kavro::test
