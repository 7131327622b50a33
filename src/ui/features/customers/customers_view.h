#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;

namespace kavro {

class CustomerListModel;
class CustomersViewModel;
class PageHeader;
class ServiceRegistry;
class SessionViewModel;

// The "Покупатели" page: the shop's regular customers, found by name or phone, with what each owes,
// and the way to each customer's account, card and payments.
class CustomersView : public QWidget {
    Q_OBJECT
public:
    explicit CustomersView(ServiceRegistry& registry, QWidget* parent = nullptr);

private:
    void refresh();
    void openAccount(int row);

    CustomersViewModel& customers_;
    SessionViewModel& session_;
    PageHeader* header_;
    QLineEdit* search_;
    QListView* list_;
    CustomerListModel* model_;
    QLabel* empty_;
    // Why the last read failed, above whatever the page still shows.
    QLabel* loadError_;
};

}  // namespace kavro
