#pragma once

#include <QWidget>

#include "domain/documents/printable_form_kind.h"

class QLabel;
class QListView;
class QPushButton;

namespace kavro {

class CardListModel;
class FormPrintService;
class InventoryViewModel;
class KavroRepository;
class ServiceRegistry;
class SessionViewModel;
class StockDocument;
class SuppliersViewModel;

// The page "Склад": the newest warehouse documents as cards of an item view, each with a menu
// that prints the forms of its type and cancels it while posted; the suppliers dialog and the
// new-document dialog. It keeps no state of its own and rebuilds whenever the inventory notifies.
class DocumentsView : public QWidget {
    Q_OBJECT
public:
    explicit DocumentsView(ServiceRegistry& registry, QWidget* parent = nullptr);

    // What the document menu's entry with the value does: "print:<form kind>" or "cancel".
    void act(const StockDocument& document, const QString& value);
    CardListModel& model() const { return *model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void openMenu(int row, QPoint at);
    void print(const StockDocument& document, PrintableFormKind kind);
    void askCancel(const StockDocument& document);
    void openSuppliers();
    void openNewDocument();

    KavroRepository& repository_;
    InventoryViewModel& inventory_;
    SuppliersViewModel& supplierList_;
    SessionViewModel& session_;
    FormPrintService& forms_;
    QPushButton* suppliers_;
    QPushButton* newDocument_;
    QLabel* empty_;
    CardListModel* model_;
    QListView* list_;
};

}  // namespace kavro
