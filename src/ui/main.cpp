#include "ui/main.h"

#include <QCoreApplication>
#include <QLocale>

#include "ui/core/widgets/enter_activates_button.h"
#include "ui/core/widgets/toolkit_translation.h"
#include "ui/core/widgets/wheel_needs_focus.h"
#include "ui/kavro_app.h"
#include "ui/startup_trace.h"

namespace kavro {

std::unique_ptr<QWidget> main(const PlatformServices& platform) {
    StartupTrace::startIfAsked();
    // The locale stays en_US, so that nothing of the toolkit reads or writes numbers its own way;
    // the program writes and reads them with its own formatters. The toolkit's dialogs speak
    // Russian through its translations alone.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    installToolkitTranslation(*QCoreApplication::instance());
    EnterActivatesButton::install(*QCoreApplication::instance());
    WheelNeedsFocus::install(*QCoreApplication::instance());

    // On screen first, so that whatever start-up takes is spent in front of the user.
    auto window = std::make_unique<KavroApp>();
    StartupTrace::watch(*window);
    window->show();
    window->start(platform);
    return window;
}

}  // namespace kavro
