#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QProgressBar;

namespace kavro {

class ColumnScrollArea;
class MetricGrid;
class ReportsViewModel;
class ServiceRegistry;
class SessionViewModel;

// The page "Сводка": the key figures of the reports' period, the best sellers and the goods
// running out. It keeps nothing of its own and shows the reports view model's last load.
class DashboardView : public QWidget {
    Q_OBJECT
public:
    // Widths from which the cards stand in two and four columns, and the two lists side by side.
    static constexpr int twoColumnsFrom = 620;
    static constexpr int fourColumnsFrom = 1150;
    static constexpr int listsSideBySideFrom = 850;

    explicit DashboardView(ServiceRegistry& registry, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showLoading();
    void fitWidth();

    ReportsViewModel& reports_;
    SessionViewModel& session_;
    QProgressBar* progress_;
    QLabel* loading_;
    QWidget* content_;
    ColumnScrollArea* scroll_;
    MetricGrid* cards_;
    QBoxLayout* lists_;
    QWidget* bestSellers_ = nullptr;
    QWidget* runningOut_ = nullptr;
};

}  // namespace kavro
