#pragma once

#include <QWidget>
#include <string_view>

#include "domain/models/report_section.h"

class QLabel;
class QProgressBar;

namespace kavro {

class AdminViewModel;
class ColumnScrollArea;
class MetricGrid;
class PageHeader;
class ReceiptService;
class ReportDeliveryService;
class ReportDocumentService;
class ReportsViewModel;
class SalesHistoryModel;
class ServiceRegistry;
class SessionViewModel;

// The page "Отчёты": the period's key figures, the shop's control, best sellers, ABC classes,
// slow movers and the sales history with reprint and return; its header changes the period,
// sends or prints the control report and exports the sales as CSV.
class ReportsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int twoColumnsFrom = 600;
    static constexpr int fourColumnsFrom = 1000;

    explicit ReportsView(ServiceRegistry& registry, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showLoading();
    QWidget* salesHistory(bool costs);
    void pickPeriod();
    void chooseSections(const QString& title, bool send);
    void sendReport(const ReportSectionSet& sections);
    void printReport(const ReportSectionSet& sections);
    void exportCsv();
    void printReceipt(int row);
    void askReturn(int row);
    bool can(std::string_view right) const;

    ReportsViewModel& reports_;
    SessionViewModel& session_;
    AdminViewModel& admin_;
    ReportDeliveryService& delivery_;
    ReportDocumentService& documents_;
    ReceiptService& receipts_;
    PageHeader* header_;
    QProgressBar* progress_;
    QLabel* loading_;
    ColumnScrollArea* scroll_;
    MetricGrid* cards_ = nullptr;
    // Where the content was scrolled before it was rebuilt; 0 once restored.
    int restoreScroll_ = 0;
    SalesHistoryModel* sales_;
};

}  // namespace kavro
