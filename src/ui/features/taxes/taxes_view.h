#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;

namespace kavro {

class ColumnScrollArea;
class PageHeader;
class ServiceRegistry;
class TaxesViewModel;

// The page "Налоги": the preliminary tax figures of the profile's regime for the chosen period,
// the patents against their income limit, this year's tax calendar and the income by day, with
// the income book's export; a shop without a profile is asked to set one up first.
class TaxesView : public QWidget {
    Q_OBJECT
public:
    explicit TaxesView(ServiceRegistry& registry, QWidget* parent = nullptr);

private:
    void refresh();
    QWidget* setupPrompt();
    void pickPeriod();
    void openProfile();
    void openContribution();
    void openPatent();
    void exportBook();

    TaxesViewModel& taxes_;
    PageHeader* header_;
    QPushButton* period_;
    QProgressBar* progress_;
    ColumnScrollArea* scroll_;
};

}  // namespace kavro
