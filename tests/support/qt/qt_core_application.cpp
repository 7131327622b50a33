#include <QCoreApplication>

#include "support/qt/qt_application.h"

namespace kavro::test {

// The view models' tests link no Widgets: their process runs a QCoreApplication.
void ensureQtApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "kavro_view_model_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

}  // namespace kavro::test
