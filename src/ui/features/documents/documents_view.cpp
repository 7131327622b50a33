/*
 * Builds the warehouse documents page: a card list of the inventory view model's documents, each
 * card opening an action menu on click, right click or Enter, plus buttons for the suppliers and
 * new-document dialogs. rebuild runs once at construction and again on every
 * InventoryViewModel::changed, and resets the CardListModel with a row count and a closure that
 * builds each card from the fetched list. openMenu fetches the list again and copies the chosen
 * document, so its actions work on that copy. act sends "cancel" to askCancel and "print:<name>"
 * to print, through formKindNamed.
 */
#include "ui/features/documents/documents_view.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/services/printing/form_print_service.h"
#include "domain/models/stock_document.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/card_list_model.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/menu_placement.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/reason_dialog.h"
#include "ui/core/widgets/right_click.h"
#include "ui/features/documents/document_dialog.h"
#include "ui/features/documents/document_forms.h"
#include "ui/features/documents/document_menu.h"
#include "ui/features/documents/document_types.h"
#include "ui/features/documents/suppliers_dialog.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/suppliers_view_model.h"

namespace kavro {

namespace {

// Turns a form kind's name back into the enum by trying each value from 0 up to invoice and
// comparing formKindName with the name. Only kinds whose values lie in that range can be found,
// and an unmatched name gives nullopt.
std::optional<PrintableFormKind> formKindNamed(const QString& name) {
    for (int k = 0; k <= static_cast<int>(PrintableFormKind::invoice); ++k) {
        const auto kind = static_cast<PrintableFormKind>(k);
        if (formKindName(kind) == name) return kind;
    }
    return std::nullopt;
}

}  // namespace

// The view models, repository and print service are held as references from the registry, so they
// must outlive this widget. The model is parented to this view, and the list becomes a child once
// it is added to the layout.
DocumentsView::DocumentsView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      repository_(registry.get<KavroRepository>()),
      inventory_(registry.get<InventoryViewModel>()),
      supplierList_(registry.get<SuppliersViewModel>()),
      session_(registry.get<SessionViewModel>()),
      forms_(registry.get<FormPrintService>()),
      suppliers_(
          new QPushButton(AppIcons::icon(AppIcons::Kind::lorry, AppTheme::primary()), QStringLiteral("Поставщики"))),
      newDocument_(new QPushButton(AppIcons::icon(AppIcons::Kind::document, AppTheme::onPrimary()),
                                   QStringLiteral("Новый документ"))),
      empty_(new QLabel(QStringLiteral(
          "Документов пока нет.\nПоступление, списание или инвентаризацию создайте кнопкой «Новый документ»."))),
      model_(new CardListModel(this)),
      list_(new QListView) {
    setObjectName(QStringLiteral("documentsView"));
    suppliers_->setObjectName(QStringLiteral("suppliersButton"));
    suppliers_->setAutoDefault(false);
    newDocument_->setObjectName(QStringLiteral("newDocumentButton"));
    newDocument_->setProperty("filled", true);
    newDocument_->setAutoDefault(false);
    empty_->setObjectName(QStringLiteral("documentsEmpty"));
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setProperty("muted", true);
    list_->setObjectName(QStringLiteral("documentsList"));
    list_->setFrameShape(QFrame::NoFrame);
    // Lets the view size every row from one, which fits because every card is built from the same
    // CardLook fields.
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setMouseTracking(true);
    list_->setItemDelegate(new CardDelegate(list_));
    list_->setModel(model_);
    AppTheme::setRole(*list_, "cards");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new PageHeader(QStringLiteral("Склад"), QStringLiteral("Поступления, списания и инвентаризации"),
                                     {suppliers_, newDocument_}));
    // The empty label and the list both take stretch 1, and rebuild shows exactly one of them, so
    // whichever is shown fills the space.
    layout->addWidget(empty_, 1);
    layout->addWidget(list_, 1);

    // Any inventory change rebuilds the whole model rather than patching single rows.
    connect(&inventory_, &InventoryViewModel::changed, this, [this] { guarded(this, [this] { rebuild(); }); });
    connect(suppliers_, &QPushButton::clicked, this, [this] { guarded(this, [this] { openSuppliers(); }); });
    connect(newDocument_, &QPushButton::clicked, this, [this] { guarded(this, [this] { openNewDocument(); }); });
    // A left click opens the menu at the mouse position; the right-click handler below gets its
    // point from onRightClick instead.
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { guarded(this, [&] { openMenu(index.row(), QCursor::pos()); }); });
    onRightClick(*list_, *this, [this](const QModelIndex& index, QPoint at) { openMenu(index.row(), at); });
    // The filter lets Enter on the focused card open its menu, handled in eventFilter.
    list_->installEventFilter(this);
    rebuild();
}

bool DocumentsView::eventFilter(QObject* watched, QEvent* event) {
    // Events from other objects and any event other than a key press go to the base filter.
    if (watched != list_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const QModelIndex current = list_->currentIndex();
    // Returning false for other keys, or when no card is current, lets the list handle them
    // itself, for example arrow navigation.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || !current.isValid()) return false;
    // Enter on the focused card opens its menu, as a click does, under the card's end where the
    // menu's mark is drawn.
    const QRect card = list_->visualRect(current);
    // visualRect is in viewport coordinates, and the point is moved 8 pixels in from the right
    // edge at the bottom, then mapped to global screen coordinates for the popup.
    const QPoint at = list_->viewport()->mapToGlobal(QPoint(card.right() - 8, card.bottom()));
    guarded(this, [&] { openMenu(current.row(), at); });
    // Consuming Enter keeps the list from also handling the key.
    return true;
}

void DocumentsView::rebuild() {
    // The list is fetched once and captured in the row closure, so every card of this reset is
    // built from that same list.
    const auto documents = inventory_.documents();
    empty_->setVisible(documents->empty());
    list_->setVisible(!documents->empty());
    // The model asks the closure for rows 0 to size−1; with no documents the count is 0 and the
    // list is hidden.
    model_->reset(static_cast<int>(documents->size()), [documents](int row) {
        const StockDocument& document = documents->at(static_cast<std::size_t>(row));
        const DocumentTypeLook look = documentTypeLook(document.type());
        CardLook card;
        card.title = documentTitle(document);
        card.subtitle = documentSubtitle(document);
        card.value = moneyText(document.totalMoney());
        card.icon = look.icon;
        card.iconColour = look.colour;
        card.circled = true;
        card.menu = true;
        return card;
    });
}

void DocumentsView::openMenu(int row, QPoint at) {
    // Fetches the list again, so a row from an index taken before a rebuild is checked against the
    // current list, and an invalid index's row of −1 is rejected.
    const auto documents = inventory_.documents();
    if (row < 0 || static_cast<std::size_t>(row) >= documents->size()) return;
    // The document is copied by value, so each action's lambda keeps its own document even if the
    // list changes before the action is chosen.
    const StockDocument document = documents->at(static_cast<std::size_t>(row));
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("documentMenu"));
    // Each opening makes a new menu, and it is deleted once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const DocumentMenuEntry& entry : documentMenu(document)) {
        const bool cancel = entry.value == QLatin1String("cancel");
        // A separator goes before "cancel" only when entries come before it: print A, print B,
        // cancel gives A, B, a line, cancel; a lone cancel gets no separator.
        if (cancel && !menu->isEmpty()) menu->addSeparator();
        QAction* action = menu->addAction(
            AppIcons::icon(cancel ? AppIcons::Kind::undo : AppIcons::Kind::printer, AppTheme::onSurfaceVariant()),
            entry.label);
        // An entry with the value "cancel" is named "menu_cancel"; print entries are named after
        // their full value the same way.
        action->setObjectName(QStringLiteral("menu_") + entry.value);
        action->setData(entry.value);
        // The value is copied out of the entry so the lambda does not refer to the loop's
        // temporary list.
        const QString value = entry.value;
        connect(action, &QAction::triggered, this,
                [this, value, document] { guarded(this, [&] { act(document, value); }); });
    }
    popupWithin(*menu, *this, at);
}

void DocumentsView::act(const StockDocument& document, const QString& value) {
    // A value that is neither "cancel" nor starts with "print:" does nothing.
    if (value == QLatin1String("cancel")) {
        askCancel(document);
    } else if (value.startsWith(QLatin1String("print:"))) {
        // mid(6) drops the six characters of "print:", so "print:<name>" becomes "<name>"; a name
        // formKindNamed does not know prints nothing.
        if (const auto kind = formKindNamed(value.mid(6))) print(document, *kind);
    }
}

// With nobody logged in, the form is built with an empty employee name, and it is printed with the
// settings read at this moment.
void DocumentsView::print(const StockDocument& document, PrintableFormKind kind) {
    const std::optional<Employee>& employee = session_.employee();
    const PrintableForm form = documentForm(repository_, document, kind, employee ? employee->name() : std::string());
    forms_.printForm(form, repository_.settings().getSettings());
}

void DocumentsView::askCancel(const StockDocument& document) {
    auto* question = new ReasonDialog(
        QStringLiteral("Отменить документ?"),
        QStringLiteral("Остатки вернутся к состоянию до проведения. Сам документ и его движения останутся в истории — "
                       "рядом появятся обратные."),
        QStringLiteral("Причина отмены"), QStringLiteral("Отменить документ"), this, true);
    // Only the id is captured, so the callback does not depend on the document object staying
    // alive.
    const std::int64_t id = document.id();
    openDialog(this, question, [this, id](ReasonDialog& dialog) {
        inventory_.cancelDocument(id, dialog.reason().toStdString());
        // showSuccess runs after cancelDocument returns, so if cancelDocument throws, no success
        // message is shown.
        showSuccess(this, QStringLiteral("Документ отменён"));
    });
}

void DocumentsView::openSuppliers() {
    const std::optional<Employee>& employee = session_.employee();
    // Archiving is offered only to a logged-in employee with the manageSuppliers permission; with
    // nobody logged in it is off.
    const bool mayArchive = employee && employee->can(EmployeePermissions::manageSuppliers);
    openDialog(this, new SuppliersDialog(supplierList_, mayArchive, this));
}

void DocumentsView::openNewDocument() {
    openDialog(this, new DocumentDialog(inventory_, supplierList_, repository_, this));
}

}  // namespace kavro
