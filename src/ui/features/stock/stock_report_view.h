#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace kavro {

class CardListModel;
class PageHeader;
class SegmentedSelector;
class ServiceRegistry;
class StockProblems;
class StockViewModel;

// The page "Остатки": the period's turnover statement with each product's batches, the batches
// about to expire and the stock problems, on three tabs. The long lists are item views over the
// view model's rows, so a catalogue of any size costs a page of cards to show. Every showing of
// the page reads the figures afresh, after its first frame.
class StockReportView : public QWidget {
    Q_OBJECT
public:
    explicit StockReportView(ServiceRegistry& registry, QWidget* parent = nullptr);

    // 0 turnover, 1 expiring, 2 problems.
    int tab() const;
    CardListModel& turnoverModel() const { return *turnover_; }
    CardListModel& expiringModel() const { return *expiring_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    // `current`: the figures were just read, so their counts and empty states may show.
    void refreshTabs(bool current);
    void choosePeriod();
    void openBatches(int row);

    StockViewModel& stock_;
    PageHeader* header_;
    QPushButton* period_;
    QLabel* loading_;
    QLabel* loadError_;
    SegmentedSelector* tabs_;
    QStackedWidget* pages_;
    QLabel* values_;
    QCheckBox* onlyMoving_;
    QLabel* turnoverEmpty_;
    QListView* turnoverList_;
    CardListModel* turnover_;
    QLabel* expiringEmpty_;
    QListView* expiringList_;
    CardListModel* expiring_;
    StockProblems* problems_;
};

}  // namespace kavro
