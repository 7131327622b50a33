#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "domain/audit/audit_entry.h"

namespace kavro {

class BackgroundReads;

// The audit log, newest first, of one action or of all, as a list model read a page at a time
// off the UI thread: a log of any length costs a page to show and a page to filter.
class AuditLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int pageSize = 100;

    explicit AuditLogModel(BackgroundReads& reads, QObject* parent = nullptr);

    // Starts the listing afresh for the action (all actions for none).
    void setFilter(const std::optional<std::string>& action);
    const std::optional<std::string>& filter() const { return filter_; }
    // A page is being read.
    bool loading() const { return loading_; }
    const AuditEntry& entry(int row) const { return rows_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void loadingChanged();
    // A page could not be read; the listing ends where it is until the filter is chosen again.
    void readFailed(std::exception_ptr error);

private:
    void readPage();

    BackgroundReads& reads_;
    std::optional<std::string> filter_;
    std::vector<AuditEntry> rows_;
    bool loading_ = false;
    bool complete_ = false;
    // Raised by every new filter, so that a page read for the previous one is dropped.
    int generation_ = 0;
};

}  // namespace kavro
