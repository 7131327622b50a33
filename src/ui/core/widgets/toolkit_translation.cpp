/*
 * Loads the toolkit's own Russian catalogue from its translations directory and installs it once
 * per application. The translator is kept as a named child of the application, so a repeat call
 * finds it.
 */
#include "ui/core/widgets/toolkit_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kavro {

bool installToolkitTranslation(QCoreApplication& application) {
    const QString name = QStringLiteral("kavroToolkitTranslation");
    // Already installed by an earlier call: reports success without loading again.
    if (application.findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly) != nullptr) return true;
    auto* translator = new QTranslator(&application);
    translator->setObjectName(name);
    // "qt_ru" brings the base module's texts with those of the print support.
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that found no file is deleted, so a later call looks for the file again.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace kavro
