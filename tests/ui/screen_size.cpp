/*
 * Changes the size of the offscreen platform's screen for as long as a ScopedScreenSize lives. The
 * helpers fetch the offscreen plugin's own get and set functions for its JSON configuration
 * through the native interface. The constructor saves the whole configuration, rewrites the first
 * screen's position and size and applies it. The destructor applies the saved configuration again.
 * Every call goes through platform(), which refuses any platform other than offscreen.
 */
#include "screen_size.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <QTest>
#include <stdexcept>

#include <qpa/qplatformnativeinterface.h>

namespace kavro::test {

namespace {

// The offscreen platform's own entry points for its configuration.
using GetConfiguration = QJsonObject (*)(QPlatformNativeInterface*);
using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);

// The resource names used below belong to the offscreen plugin, so any other platform is refused
// with an exception instead of calling through a null or unrelated pointer.
QPlatformNativeInterface& platform() {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr || QGuiApplication::platformName() != QLatin1String("offscreen")) {
        throw std::logic_error("ScopedScreenSize needs the offscreen platform");
    }
    return *native;
}

QJsonObject configuration() {
    QPlatformNativeInterface& native = platform();
    // The integration hands its function back as an untyped resource pointer, which is cast to the
    // function type declared above before it is called.
    auto get = reinterpret_cast<GetConfiguration>(native.nativeResourceForIntegration("configuration"));
    return get(&native);
}

void configure(const QJsonObject& configuration) {
    QPlatformNativeInterface& native = platform();
    auto set = reinterpret_cast<SetConfiguration>(native.nativeResourceForIntegration("setConfiguration"));
    set(configuration, &native);
    // Processing events lets the screen's geometry change reach QGuiApplication before the caller
    // checks the new size.
    QCoreApplication::processEvents();
}

}  // namespace

ScopedScreenSize::ScopedScreenSize(QSize size) : before_(configuration()) {
    QJsonObject changed = before_;
    QJsonArray screens = changed[QStringLiteral("screens")].toArray();
    // With no screens in the configuration, a new screen object is made, and it is given a name so
    // the plugin has one to show.
    QJsonObject screen = screens.isEmpty() ? QJsonObject{} : screens.first().toObject();
    if (screen.isEmpty()) screen[QStringLiteral("name")] = QStringLiteral("OffscreenScreen");
    screen[QStringLiteral("x")] = 0;
    screen[QStringLiteral("y")] = 0;
    screen[QStringLiteral("width")] = size.width();
    screen[QStringLiteral("height")] = size.height();
    if (screens.isEmpty()) {
        screens.append(screen);
    } else {
        screens[0] = screen;
    }
    changed[QStringLiteral("screens")] = screens;
    configure(changed);
    // The new size is checked on the primary screen, so a test never goes on at a size other than
    // the one it asked for.
    if (QGuiApplication::primaryScreen()->size() != size) throw std::runtime_error("the screen kept its size");
}

ScopedScreenSize::~ScopedScreenSize() { configure(before_); }

}  // namespace kavro::test
