#pragma once

#include <QWidget>

class QLabel;
class QListView;

namespace kavro {

class FormPrintService;
class PageHeader;
class ServiceRegistry;
class SessionViewModel;
class SettingsRepository;
class SupplierListModel;
class SuppliersViewModel;

// The "Поставщики" page: what the shop owes each active supplier, overdue payments, and the way to
// each supplier's account, card and payments.
class SuppliersView : public QWidget {
    Q_OBJECT
public:
    explicit SuppliersView(ServiceRegistry& registry, QWidget* parent = nullptr);

private:
    void refresh();
    void openAccount(std::int64_t supplierId);
    void openNewSupplier();

    SuppliersViewModel& suppliers_;
    SessionViewModel& session_;
    FormPrintService& forms_;
    SettingsRepository& settings_;
    PageHeader* header_;
    QLabel* banner_;
    QListView* list_;
    SupplierListModel* model_;
    QLabel* empty_;
    // Why the last read failed, above whatever the page still shows.
    QLabel* loadError_;
};

}  // namespace kavro
