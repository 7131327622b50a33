/*
 * A list model of the audit log that a view fills page by page. setFilter clears the rows and
 * starts the first page; fetchMore asks for the next page when the view reaches the end, and
 * readPage loads pageSize entries from the current row count through BackgroundReads. Changing the
 * filter raises generation_, so pages of an earlier filter are dropped. loading_ blocks a second
 * concurrent read, and a short page or a failure marks the log complete.
 */
#include "ui/view_models/audit_log_model.h"

#include "data/audit/audit_service.h"
#include "data/repositories/kavro_repository.h"
#include "ui/view_models/background_reads.h"

namespace kavro {

AuditLogModel::AuditLogModel(BackgroundReads& reads, QObject* parent) : QAbstractListModel(parent), reads_(reads) {}

void AuditLogModel::setFilter(const std::optional<std::string>& action) {
    beginResetModel();
    filter_ = action;
    rows_.clear();
    complete_ = false;
    // Already loading when the reset is announced: a view asking for more then must not start a
    // second read of the same first page.
    loading_ = true;
    ++generation_;
    endResetModel();
    readPage();
}

int AuditLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant AuditLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    // Only the display role has data: the entry's title.
    if (role == Qt::DisplayRole) return QString::fromStdString(entry(index.row()).title());
    return {};
}

bool AuditLogModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !complete_ && !loading_;
}

void AuditLogModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) readPage();
}

void AuditLogModel::readPage() {
    loading_ = true;
    emit loadingChanged();
    const int generation = generation_;
    const std::optional<std::string> action = filter_;
    // The offset is the number of rows already held, so after two full pages the next read starts
    // at twice pageSize.
    const auto offset = static_cast<std::int64_t>(rows_.size());
    reads_.run(
        this, [action, offset](KavroRepository& r) { return r.audit().page(action, offset, pageSize); },
        [this, generation](std::vector<AuditEntry> page) {
            if (generation != generation_) return;
            // A page shorter than pageSize ends the log. If the last page is exactly full, one
            // more read returns empty and ends it.
            complete_ = page.size() < static_cast<std::size_t>(pageSize);
            if (!page.empty()) {
                const int first = rowCount();
                beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
                for (AuditEntry& entry : page) rows_.push_back(std::move(entry));
                endInsertRows();
            }
            loading_ = false;
            emit loadingChanged();
        },
        [this, generation](std::exception_ptr error) {
            if (generation != generation_) return;
            // After a failure nothing more is fetched for this filter until setFilter runs again.
            complete_ = true;
            loading_ = false;
            emit loadingChanged();
            emit readFailed(error);
        });
}

}  // namespace kavro
