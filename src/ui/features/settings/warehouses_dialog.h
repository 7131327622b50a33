#pragma once

#include <QDialog>
#include <cstdint>

class QLineEdit;
class QVBoxLayout;

namespace kavro {

class KavroRepository;

// "Склады · <store>": the store's active warehouses, and a field to add one.
class WarehousesDialog : public QDialog {
    Q_OBJECT
public:
    WarehousesDialog(KavroRepository& repository, std::int64_t storeId, const QString& storeName,
                     QWidget* parent = nullptr);

private:
    void showWarehouses();
    void add();

    KavroRepository& repository_;
    std::int64_t storeId_;
    QVBoxLayout* rows_;
    QLineEdit* name_;
};

}  // namespace kavro
