#pragma once

#include <QDialog>
#include <map>
#include <optional>

#include "domain/models/supplier.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavro {

class SuppliersViewModel;

// A supplier's card: its name, requisites and terms, for a new supplier or an existing one. What the
// card does not show (OGRN, actual address, correspondent account, contact, contract date) is kept.
class SupplierDialog : public QDialog {
    Q_OBJECT
public:
    SupplierDialog(SuppliersViewModel& suppliers, const std::optional<Supplier>& supplier, QWidget* parent = nullptr);

    QLineEdit* field(const char* name) const { return fields_.at(name); }

private:
    QLineEdit* addField(const char* name, const QString& text);
    void save();

    SuppliersViewModel& suppliers_;
    std::optional<Supplier> supplier_;
    std::map<std::string, QLineEdit*> fields_;
    QLabel* daysError_ = nullptr;
    QLabel* limitError_ = nullptr;
    QPushButton* saveButton_;
};

}  // namespace kavro
