#include "support/qt/qt_application.h"

#include <QApplication>

namespace kavro::test {

namespace {

QtMessageHandler standardHandler = nullptr;

// The offscreen platform reports on every top-level resize that it cannot pass size hints on.
void quietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    if (standardHandler != nullptr) standardHandler(type, context, message);
}

}  // namespace

void ensureQtApplication() {
    if (QApplication::instance() != nullptr) return;
    standardHandler = qInstallMessageHandler(quietMessageHandler);
    static int argc = 1;
    static char name[] = "kavro_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

}  // namespace kavro::test
