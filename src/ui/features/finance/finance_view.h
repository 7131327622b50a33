#pragma once

#include <QWidget>
#include <string_view>

class QProgressBar;
class QPushButton;

namespace kavro {

class ColumnScrollArea;
class Expense;
class FinanceViewModel;
class ServiceRegistry;
class SessionViewModel;

// The page "Деньги": the expenses of the chosen period with their total and, for those who may
// see it, the management profit card; those who manage expenses record and delete them here.
class FinanceView : public QWidget {
    Q_OBJECT
public:
    explicit FinanceView(ServiceRegistry& registry, QWidget* parent = nullptr);

private:
    void refresh();
    QWidget* expensesCard(bool canManage);
    void pickPeriod();
    void addExpense();
    void askDelete(const Expense& expense);
    bool can(std::string_view right) const;

    FinanceViewModel& finance_;
    SessionViewModel& session_;
    QPushButton* period_;
    QPushButton* add_;
    QProgressBar* progress_;
    ColumnScrollArea* scroll_;
};

}  // namespace kavro
