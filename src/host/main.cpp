#include "ui/main.h"

#include <QApplication>
#include <memory>

#include "host/platform/cups_print_service.h"
#include "host/platform/font_config_warmup.h"
#include "host/platform/qt_directory_provider.h"
#include "host/platform/qt_print_dialog.h"
#include "host/platform/qt_url_opener.h"

// The host program: it makes the toolkit's application, registers the platform services before
// start-up (which opens the database at once) and runs the event loop until the last window closes.
int main(int argc, char** argv) {
    const kavro::FontConfigWarmup fonts;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavro"));
    QApplication::setQuitOnLastWindowClosed(true);

    kavro::QtDirectoryProvider directories;
    kavro::QtPrintDialog printDialog;
    kavro::CupsPrintService printing(printDialog);
    kavro::QtUrlOpener urls;
    const kavro::PlatformServices platform{&directories, &printing, &urls};

    const std::unique_ptr<QWidget> window = kavro::main(platform);
    return QApplication::exec();
}
