#include "ui/features/documents/documents_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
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
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/icon_button.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/reason_dialog.h"
#include "ui/features/documents/document_dialog.h"
#include "ui/features/documents/document_forms.h"
#include "ui/features/documents/document_menu.h"
#include "ui/features/documents/document_types.h"
#include "ui/features/documents/suppliers_dialog.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

namespace {

// The type's icon in its colour on a circle of the same colour, faint.
QLabel* typeMark(const DocumentTypeLook& look) {
    constexpr int side = 40;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor faint = look.colour;
        faint.setAlphaF(0.13F);
        painter.setPen(Qt::NoPen);
        painter.setBrush(faint);
        painter.drawEllipse(0, 0, side, side);
        painter.drawPixmap(8, 8, AppIcons::icon(look.icon, look.colour).pixmap(24, 24));
    }
    auto* mark = new QLabel;
    mark->setObjectName(QStringLiteral("documentTypeMark"));
    mark->setFixedSize(side, side);
    mark->setPixmap(pixmap);
    return mark;
}

std::optional<PrintableFormKind> formKindNamed(const QString& name) {
    for (int k = 0; k <= static_cast<int>(PrintableFormKind::invoice); ++k) {
        const auto kind = static_cast<PrintableFormKind>(k);
        if (formKindName(kind) == name) return kind;
    }
    return std::nullopt;
}

}  // namespace

DocumentsView::DocumentsView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      repository_(registry.get<KavroRepository>()),
      inventory_(registry.get<InventoryViewModel>()),
      session_(registry.get<SessionViewModel>()),
      forms_(registry.get<FormPrintService>()),
      suppliers_(
          new QPushButton(AppIcons::icon(AppIcons::Kind::lorry, AppTheme::primary()), QStringLiteral("Поставщики"))),
      newDocument_(new QPushButton(AppIcons::icon(AppIcons::Kind::document, AppTheme::onPrimary()),
                                   QStringLiteral("Новый документ"))),
      empty_(new QLabel(QStringLiteral("Документов пока нет"))),
      list_(new QWidget),
      cards_(new QVBoxLayout(list_)) {
    setObjectName(QStringLiteral("documentsView"));
    suppliers_->setObjectName(QStringLiteral("suppliersButton"));
    suppliers_->setAutoDefault(false);
    newDocument_->setObjectName(QStringLiteral("newDocumentButton"));
    newDocument_->setProperty("filled", true);
    newDocument_->setAutoDefault(false);
    empty_->setObjectName(QStringLiteral("documentsEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setProperty("muted", true);
    list_->setObjectName(QStringLiteral("documentsList"));
    cards_->setContentsMargins(0, 0, 0, 0);
    cards_->setSpacing(8);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new PageHeader(QStringLiteral("Склад"), QStringLiteral("Поступления, списания и инвентаризации"),
                                     {suppliers_, newDocument_}));
    layout->addWidget(empty_, 1);
    layout->addWidget(scroll, 1);

    connect(&inventory_, &InventoryViewModel::changed, this, [this] { guarded(this, [this] { rebuild(); }); });
    connect(suppliers_, &QPushButton::clicked, this, [this] { guarded(this, [this] { openSuppliers(); }); });
    connect(newDocument_, &QPushButton::clicked, this, [this] { guarded(this, [this] { openNewDocument(); }); });
    rebuild();
}

void DocumentsView::rebuild() {
    while (QLayoutItem* item = cards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto documents = inventory_.documents();
    empty_->setVisible(documents->empty());
    list_->parentWidget()->parentWidget()->setVisible(!documents->empty());
    for (const StockDocument& document : *documents) cards_->addWidget(card(document));
    cards_->addStretch(1);
}

QWidget* DocumentsView::card(const StockDocument& document) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("documentCard_") + QString::number(document.id()));
    card->setProperty("card", true);
    auto* row = new ListRow(typeMark(documentTypeLook(document.type())), documentTitle(document),
                            documentSubtitle(document), moneyText(document.totalMoney()));
    QFont bold = row->font();
    bold.setBold(true);
    row->findChild<QWidget*>(QStringLiteral("rowTitle"))->setFont(bold);
    row->emphasiseValue();
    auto* menu = new IconButton(QStringLiteral("documentMenuButton"), AppIcons::Kind::moreVert,
                                AppTheme::onSurfaceVariant(), QStringLiteral("Действия"), 20);
    const StockDocument copy = document;
    connect(menu, &QToolButton::clicked, this, [this, menu, copy] { guarded(this, [&] { openMenu(menu, copy); }); });
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(16, 6, 8, 6);
    layout->addWidget(row, 1);
    layout->addWidget(menu);
    return card;
}

void DocumentsView::openMenu(QWidget* anchor, const StockDocument& document) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("documentMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const DocumentMenuEntry& entry : documentMenu(document)) {
        const bool cancel = entry.value == QLatin1String("cancel");
        if (cancel && !menu->isEmpty()) menu->addSeparator();
        QAction* action = menu->addAction(
            AppIcons::icon(cancel ? AppIcons::Kind::undo : AppIcons::Kind::printer, AppTheme::onSurfaceVariant()),
            entry.label);
        action->setObjectName(QStringLiteral("menu_") + entry.value);
        action->setData(entry.value);
        const QString value = entry.value;
        connect(action, &QAction::triggered, this,
                [this, value, document] { guarded(this, [&] { act(document, value); }); });
    }
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void DocumentsView::act(const StockDocument& document, const QString& value) {
    if (value == QLatin1String("cancel")) {
        askCancel(document);
    } else if (value.startsWith(QLatin1String("print:"))) {
        if (const auto kind = formKindNamed(value.mid(6))) print(document, *kind);
    }
}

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
        QStringLiteral("Причина отмены"), QStringLiteral("Отменить документ"), this);
    const std::int64_t id = document.id();
    openDialog(this, question, [this, id](ReasonDialog& dialog) {
        repository_.documents().cancelDocument(id, dialog.reason().toStdString());
        inventory_.load();
        showSuccess(this, QStringLiteral("Документ отменён"));
    });
}

void DocumentsView::openSuppliers() {
    const std::optional<Employee>& employee = session_.employee();
    const bool mayArchive = employee && employee->can(EmployeePermissions::manageSuppliers);
    openDialog(this, new SuppliersDialog(inventory_, mayArchive, this));
}

void DocumentsView::openNewDocument() { openDialog(this, new DocumentDialog(inventory_, repository_, this)); }

}  // namespace kavro
