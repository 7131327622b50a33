#include "ui/main.h"

#include <QCoreApplication>
#include <QLocale>

#include "ui/core/widgets/enter_activates_button.h"
#include "ui/kavro_app.h"
#include "ui/startup_trace.h"

namespace kavro {

std::unique_ptr<QWidget> main(const PlatformServices& platform) {
    StartupTrace::startIfAsked();
    // The toolkit's own texts stay English; the program's Russian texts are its own literals.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EnterActivatesButton::install(*QCoreApplication::instance());

    // On screen first, so that whatever start-up takes is spent in front of the user.
    auto window = std::make_unique<KavroApp>();
    StartupTrace::watch(*window);
    window->show();
    window->start(platform);
    return window;
}

}  // namespace kavro
