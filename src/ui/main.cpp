#include "ui/main.h"

#include <QCoreApplication>
#include <QLocale>

#include "ui/app_objects.h"
#include "ui/core/widgets/enter_activates_button.h"
#include "ui/kavro_app.h"
#include "ui/startup_failure.h"
#include "ui/startup_progress.h"

namespace kavro {

std::unique_ptr<QWidget> main(const PlatformServices& platform) {
    // The toolkit's own texts stay English; the program's Russian texts are its own literals.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EnterActivatesButton::install(*QCoreApplication::instance());

    StartupProgress progress;
    std::unique_ptr<QWidget> window;
    try {
        std::unique_ptr<AppObjects> objects = AppObjects::create(platform, progress);
        progress.step = "KavroApp";
        window = std::make_unique<KavroApp>(std::move(objects));
    } catch (...) {
        // Whatever was made is gone by now, timers included: nothing runs behind this window.
        window = std::make_unique<StartupFailure>(std::current_exception(), progress);
    }
    window->show();
    return window;
}

}  // namespace kavro
