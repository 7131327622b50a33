#include "host/platform/qt_directory_provider.h"

#include <QDir>
#include <QStandardPaths>

namespace kavro {

std::string QtDirectoryProvider::applicationSupportDirectory() const {
    // The generic location carries no application name of its own; the data folder adds "Kavro".
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
}

std::string QtDirectoryProvider::temporaryDirectory() const { return QDir::tempPath().toStdString(); }

std::string QtDirectoryProvider::homeDirectory() const {
    // Read as is rather than through QDir::homePath(), which falls back to the root folder.
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) home = qEnvironmentVariable("USERPROFILE");
    return home.toStdString();
}

}  // namespace kavro
