#include "host/platform/russian_file_listing.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

#include "core/text/russian_number.h"
#include "core/time/period.h"

namespace kavro {

QString RussianFileListing::sizeText(qint64 bytes) {
    constexpr qint64 kilobyte = 1024;
    constexpr qint64 megabyte = kilobyte * 1024;
    constexpr qint64 gigabyte = megabyte * 1024;
    if (bytes < megabyte) {
        // Even an empty file takes its place on the disk: no size reads "0".
        const qint64 kilobytes = std::max<qint64>(1, (bytes + kilobyte - 1) / kilobyte);
        return QString::fromStdString(russianWhole(kilobytes)) + QStringLiteral(" КБ");
    }
    const bool giga = bytes >= gigabyte;
    const double amount = static_cast<double>(bytes) / static_cast<double>(giga ? gigabyte : megabyte);
    return QString::fromStdString(russianDecimal(amount, 0, 1)) +
           (giga ? QStringLiteral(" ГБ") : QStringLiteral(" МБ"));
}

void RussianFileListing::fitColumns(QTreeView& list) {
    const QFontMetrics metrics(list.font());
    // The widest text each column may hold, and room for the cell's margins.
    const std::pair<int, QString> widest[] = {
        {sizeColumn, sizeText(1023 * 1024)},
        {typeColumn, QStringLiteral("Файл XLSX")},
        {dateColumn, QStringLiteral("00.00.0000 00:00")},
    };
    QHeaderView& header = *list.header();
    int narrowest = 0;
    for (const auto& [column, text] : widest) {
        const int width = metrics.horizontalAdvance(text) + 24;
        header.resizeSection(column, width);
        narrowest = narrowest == 0 ? width : std::min(narrowest, width);
    }
    // The name takes what the others leave, so that the date is in view without scrolling; in a
    // dialog too narrow for all of them the name keeps as much as the narrowest and the list scrolls.
    header.setMinimumSectionSize(narrowest);
    header.setStretchLastSection(false);
    header.setSectionResizeMode(0, QHeaderView::Stretch);
}

QVariant RussianFileListing::data(const QModelIndex& index, int role) const {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    const int column = index.column();
    if (role != Qt::DisplayRole || files == nullptr ||
        (column != sizeColumn && column != typeColumn && column != dateColumn)) {
        return QIdentityProxyModel::data(index, role);
    }
    const QModelIndex source = mapToSource(index);
    const QFileInfo info = files->fileInfo(source);
    const bool folder = files->isDir(source);
    switch (column) {
        case sizeColumn:
            return folder ? QString() : sizeText(info.size());
        case typeColumn:
            if (folder) return QStringLiteral("Папка");
            return info.suffix().isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл ") + info.suffix().toUpper();
        default: {
            const QDateTime modified = files->lastModified(source);
            return modified.isValid() ? QString::fromStdString(localDateTimeText(modified.toSecsSinceEpoch()))
                                      : QString();
        }
    }
}

}  // namespace kavro
