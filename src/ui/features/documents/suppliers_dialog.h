#pragma once

#include <QDialog>
#include <cstdint>

class QLineEdit;
class QVBoxLayout;

namespace kavro {

class Supplier;
class SuppliersViewModel;

// The quick suppliers dialog of the warehouse page: adds a supplier by name, phone and comment and
// lists the active ones, the same list the suppliers page shows. Sending one to the archive hides its debt from every
// screen and cannot be undone here, so it is offered only to who may manage suppliers, and asked first.
class SuppliersDialog : public QDialog {
    Q_OBJECT
public:
    SuppliersDialog(SuppliersViewModel& suppliers, bool mayArchive, QWidget* parent);

private:
    void add();
    void rebuild();
    QWidget* line(const Supplier& supplier);
    void askArchive(std::int64_t id, const QString& name);

    SuppliersViewModel& suppliers_;
    bool mayArchive_;
    QLineEdit* name_;
    QLineEdit* phone_;
    QLineEdit* note_;
    QVBoxLayout* list_;
};

}  // namespace kavro
