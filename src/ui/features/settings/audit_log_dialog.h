#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QListView;
class QProgressBar;

namespace kavro {

class AuditLogModel;
class BackgroundReads;

// "Журнал действий": the audit log, newest first, with a filter by action.
class AuditLogDialog : public QDialog {
    Q_OBJECT
public:
    AuditLogDialog(BackgroundReads& reads, QWidget* parent = nullptr);

    AuditLogModel& model() const { return *model_; }

private:
    void showState();

    AuditLogModel* model_;
    QComboBox* filter_;
    QListView* list_;
    QLabel* empty_;
    QProgressBar* progress_;
};

}  // namespace kavro
