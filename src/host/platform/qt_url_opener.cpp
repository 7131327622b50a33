/*
 * Hands an address, parsed in strict mode, to the desktop's default handler and reports whether it
 * opened.
 */
#include "host/platform/qt_url_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace kavro {

bool QtUrlOpener::openUrl(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

}  // namespace kavro
