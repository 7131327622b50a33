#pragma once

#include <QIdentityProxyModel>

class QTreeView;

namespace kavro {

// The toolkit's own file dialog lists a file's size, type and date in the system's locale and in
// English whatever its translations say ("Folder", "17 Dec 2026"); this listing over its file
// model gives them in Russian, as the rest of the program writes them.
class RussianFileListing : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // The file model's columns: name, size, type, date modified.
    static constexpr int sizeColumn = 1;
    static constexpr int typeColumn = 2;
    static constexpr int dateColumn = 3;

    QVariant data(const QModelIndex& index, int role) const override;

    // "3 КБ", whole kilobytes rounded up as a file list reads them; from a megabyte on, one decimal.
    static QString sizeText(qint64 bytes);
    // Makes the size, type and date columns of the dialog's list wide enough for these texts, so
    // that a date is not cut in its middle; the name takes the rest, and never less than the
    // narrowest of them: in a narrow dialog the list scrolls sideways instead.
    static void fitColumns(QTreeView& list);
};

}  // namespace kavro
