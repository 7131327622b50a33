#pragma once

#include <QDialog>
#include <map>
#include <string>

#include "domain/models/supplier.h"

class QVBoxLayout;

namespace kavro {

class FormPrintService;
class HeadingLabel;
class SessionViewModel;
class SettingsRepository;
class SuppliersViewModel;

// One supplier's account: what was received, paid and is owed, the last operations of the
// reconciliation, and the way to print the act, edit the card and record a payment. It is built
// anew whenever the suppliers change, so a payment recorded from it shows at once.
class SupplierAccountDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr std::size_t shownLines = 20;

    SupplierAccountDialog(SuppliersViewModel& suppliers, SessionViewModel& session, FormPrintService& forms,
                          SettingsRepository& settings, const Supplier& supplier, QWidget* parent = nullptr);

private:
    void rebuild();
    void printAct();

    SuppliersViewModel& suppliers_;
    SessionViewModel& session_;
    FormPrintService& forms_;
    SettingsRepository& settings_;
    Supplier supplier_;
    QVBoxLayout* body_;
    HeadingLabel* title_;
    QWidget* content_ = nullptr;
};

}  // namespace kavro
