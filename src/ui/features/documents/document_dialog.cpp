/*
 * Assembles a stock document of one type from lines that each pair a product with a quantity and,
 * for types with a cost, a purchase price, then posts it through the inventory view model. The
 * user searches a paged product list, picks a product, types quantity and cost, and addLine()
 * checks them and appends a line, replacing any earlier line for that product; rebuildLines()
 * redraws the line list from lines_ after every change. Choosing another type drops all lines and
 * re-shows only the fields that type uses: the target warehouse for transfers, cost and supplier
 * for costed types. post() gathers supplier, target and comment and refuses a second post while
 * the write runs.
 */
#include "ui/features/documents/document_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "core/errors/format_exception.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/stores/stores_repository.h"
#include "domain/models/supplier.h"
#include "domain/stock/counted_units.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/dialog_typing.h"
#include "ui/core/widgets/field_error.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/icon_button.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/documents/document_products_model.h"
#include "ui/features/documents/document_types.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/suppliers_view_model.h"

namespace kavro {

namespace {

// The type code whose quantity is the counted stock rather than an amount moved, and the only type
// that accepts a quantity of zero.
const QString inventoryType = QStringLiteral("inventory");

// Only text that reads is a quantity: an empty field or a typing slip ("1О" with a Cyrillic О)
// gives none, never zero, since a count of zero empties the shelf.
std::optional<double> typedQuantity(const QString& text) {
    // Blank text is refused here rather than passed on, so an emptied quantity field never counts
    // as zero.
    if (text.trimmed().isEmpty()) return std::nullopt;
    return typedNumber(text);
}

}  // namespace

// The dialog starts as a receipt with the inventory page's current search text, and the products
// model reads its pages through the inventory view model, passing the receiver and read callback
// on unchanged.
DocumentDialog::DocumentDialog(InventoryViewModel& inventory, SuppliersViewModel& suppliers,
                               KavroRepository& repository, QWidget* parent)
    : QDialog(parent),
      inventory_(inventory),
      suppliers_(suppliers),
      type_(QStringLiteral("receipt")),
      types_(new QComboBox),
      targetLabel_(new QLabel(QStringLiteral("Куда перемещаем"))),
      target_(new QComboBox),
      noTarget_(hintLabel(QStringLiteral("Перемещать некуда: склад пока один. Второй склад добавляется в Настройках: "
                                         "кнопка «Точка», затем «Склады»."),
                          QStringLiteral("documentNoTarget"))),
      hint_(hintLabel({}, QStringLiteral("documentTypeHint"))),
      search_(new QLineEdit(QString::fromStdString(inventory.search()))),
      products_(new DocumentProductsModel(
          [&inventory](const std::string& text, QObject* receiver, PageRead read) {
              inventory.readPage(receiver, false, text, std::move(read));
          },
          this)),
      productList_(new QListView),
      quantity_(field(QStringLiteral("documentQuantity"), QStringLiteral("Количество"))),
      cost_(field(QStringLiteral("documentCost"), QStringLiteral("Закупка, ₽"))),
      linesBox_(new QFrame),
      linesLayout_(new QVBoxLayout(linesBox_)),
      supplierBox_(new QWidget),
      supplierLabel_(new QLabel(QStringLiteral("Поставщик (необязательно)"))),
      supplier_(new QComboBox),
      comment_(new QLineEdit),
      post_(new QPushButton(AppIcons::icon(AppIcons::Kind::check, AppTheme::onPrimary()),
                            QStringLiteral("Провести документ"))) {
    setObjectName(QStringLiteral("documentDialog"));
    setWindowTitle(QStringLiteral("Новый складской документ"));
    setModal(true);

    types_->setObjectName(QStringLiteral("documentType"));
    for (const DocumentTypeLook& look : documentTypes()) {
        types_->addItem(AppIcons::icon(look.icon, look.colour), look.label, look.code);
    }
    target_->setObjectName(QStringLiteral("documentTarget"));
    // The current warehouse is left out, so the target list holds only places goods can move to;
    // an empty list shows noTarget_ instead.
    const std::int64_t here = repository.stores().currentWarehouseId();
    for (const Warehouse& warehouse : repository.stores().listWarehouses()) {
        if (warehouse.id() != here) {
            target_->addItem(QString::fromStdString(warehouse.name()), QVariant::fromValue(warehouse.id()));
        }
    }
    // No warehouse is chosen for the user: goods moved to the wrong one are goods lost.
    target_->setPlaceholderText(QStringLiteral("Выберите склад"));
    // Index -1 keeps the placeholder showing, so post() finds no target data until the user picks
    // one.
    target_->setCurrentIndex(-1);
    search_->setObjectName(QStringLiteral("documentProductSearch"));
    search_->setPlaceholderText(QStringLiteral("Поиск по названию, коду или штрихкоду"));
    search_->setClearButtonEnabled(true);
    productList_->setObjectName(QStringLiteral("documentProducts"));
    productList_->setModel(products_);
    productList_->setUniformItemSizes(true);
    productList_->setTextElideMode(Qt::ElideRight);
    // Long names end in an ellipsis, whole in the tooltip: the list never scrolls sideways.
    productList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    productList_->setMinimumHeight(140);
    // The model is told the starting search here, since textEdited fires only on the user's
    // typing.
    products_->setSearch(search_->text().toStdString());
    // Quantity defaults to 1; chooseProduct overwrites it for a count.
    quantity_.edit->setText(QStringLiteral("1"));
    auto* add = new IconButton(QStringLiteral("addLineButton"), AppIcons::Kind::plus, AppTheme::primary(),
                               QStringLiteral("Добавить позицию"));
    linesBox_->setObjectName(QStringLiteral("documentLines"));
    linesBox_->setProperty("card", true);
    linesLayout_->setContentsMargins(12, 8, 12, 8);
    linesLayout_->setSpacing(0);
    supplier_->setObjectName(QStringLiteral("documentSupplier"));
    showSuppliers();
    comment_->setObjectName(QStringLiteral("documentComment"));
    comment_->setPlaceholderText(QStringLiteral("Комментарий / причина"));

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("documentCancel"));
    post_->setObjectName(QStringLiteral("postDocumentButton"));
    post_->setProperty("filled", true);

    auto* entry = new QGridLayout;
    entry->setHorizontalSpacing(10);
    entry->setVerticalSpacing(4);
    auto* productLabel = new QLabel(QStringLiteral("Товар"));
    productLabel->setProperty("muted", true);
    productLabel->setBuddy(search_);
    entry->addWidget(productLabel, 0, 0);
    entry->addWidget(search_, 1, 0);
    // The product list spans rows 2 to 4 of the first column, beside the error labels under
    // quantity and cost.
    entry->addWidget(productList_, 2, 0, 3, 1);
    entry->addWidget(quantity_.label, 0, 1);
    entry->addWidget(quantity_.edit, 1, 1);
    entry->addWidget(quantity_.error, 2, 1, Qt::AlignTop);
    entry->addWidget(cost_.label, 0, 2);
    entry->addWidget(cost_.edit, 1, 2);
    entry->addWidget(cost_.error, 2, 2, Qt::AlignTop);
    entry->addWidget(add, 1, 3);
    entry->setColumnStretch(0, 3);
    entry->setColumnStretch(1, 1);
    entry->setColumnStretch(2, 1);

    auto* linesScroll = new QScrollArea;
    linesScroll->setFrameShape(QFrame::NoFrame);
    linesScroll->setWidgetResizable(true);
    linesScroll->setWidget(linesBox_);
    linesScroll->setMinimumHeight(120);

    // Supplier and comment side by side; the comment takes the row when there is no supplier.
    auto* supplierColumn = new QVBoxLayout(supplierBox_);
    supplierColumn->setContentsMargins(0, 0, 0, 0);
    supplierColumn->setSpacing(4);
    supplierLabel_->setProperty("muted", true);
    supplierColumn->addWidget(supplierLabel_);
    supplierColumn->addWidget(supplier_);
    auto* commentColumn = new QVBoxLayout;
    commentColumn->setSpacing(4);
    auto* commentLabel = new QLabel(QStringLiteral("Комментарий / причина"));
    commentLabel->setProperty("muted", true);
    commentColumn->addWidget(commentLabel);
    commentColumn->addWidget(comment_);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    bottom->addWidget(supplierBox_, 1);
    bottom->addLayout(commentColumn, 2);

    auto* typeLabel = new QLabel(QStringLiteral("Тип документа"));
    typeLabel->setProperty("muted", true);
    targetLabel_->setProperty("muted", true);
    auto* frame = new DialogFrame(*this, 720, DialogFrame::Body::filling, 660);
    frame->setTitle(QStringLiteral("Новый складской документ"));
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(8);
    layout->addWidget(typeLabel);
    layout->addWidget(types_);
    layout->addWidget(targetLabel_);
    layout->addWidget(target_);
    layout->addWidget(noTarget_);
    layout->addWidget(hint_);
    layout->addSpacing(6);
    layout->addLayout(entry);
    layout->addWidget(linesScroll, 1);
    layout->addLayout(bottom);
    layout->addSpacing(8);
    frame->setButtons(actionRow({cancel, post_}));
    // The lines added are the document, though no field shows them; what is searched for is not.
    frame->setHoldsChanges([this] { return !lines_.empty(); });
    DialogFrame::notAChange(*search_);

    // activated fires only on the user's choice, so setCurrentIndex inside chooseType does not
    // call it again.
    connect(types_, &QComboBox::activated, this,
            [this](int index) { guarded(this, [&] { chooseType(types_->itemData(index).toString()); }); });
    // textEdited, unlike textChanged, ignores setText, so only typing starts a new product search.
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& text) { guarded(this, [&] { products_->setSearch(text.toStdString()); }); });
    // A new list keeps the chosen product chosen where it shows it, and chooses none elsewhere.
    connect(products_, &QAbstractItemModel::modelReset, this, [this] { guarded(this, [this] { keepChoice(); }); });
    connect(productList_, &QListView::clicked, this,
            [this](const QModelIndex& index) { guarded(this, [&] { chooseProduct(index.row()); }); });
    connect(productList_, &QListView::activated, this,
            [this](const QModelIndex& index) { guarded(this, [&] { chooseProduct(index.row()); }); });
    // The add button and Enter in the quantity or cost field both lead to addLine.
    connect(add, &QToolButton::clicked, this, [this] { guarded(this, [this] { addLine(); }); });
    for (QLineEdit* edit : {quantity_.edit, cost_.edit}) {
        connect(edit, &QLineEdit::returnPressed, this, [this] { guarded(this, [this] { addLine(); }); });
    }
    // Enter in the line being typed belongs to the line, never to the posting of the whole document.
    for (QLineEdit* edit : {search_, quantity_.edit, cost_.edit}) DialogTyping::keepEnterIn(*edit);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(post_, &QPushButton::clicked, this, [this] { guarded(this, [this] { post(); }); });
    // A supplier made elsewhere meanwhile, or the list's first read arriving, shows at once.
    connect(&suppliers_, &SuppliersViewModel::changed, this, [this] { guarded(this, [this] { showSuppliers(); }); });

    // Applies the starting type's visibility and draws the empty-lines hint, which also leaves
    // posting disabled.
    refreshType();
    rebuildLines();
    search_->setFocus();
}

DocumentDialog::Field DocumentDialog::field(const QString& objectName, const QString& label) {
    // A numeric line edit with a muted buddy caption and an error label named after the edit's
    // object name plus "Error".
    Field f;
    f.label = new QLabel(label);
    f.label->setProperty("muted", true);
    f.edit = new QLineEdit;
    f.edit->setObjectName(objectName);
    f.edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    f.label->setBuddy(f.edit);
    f.error = fieldError(*f.edit, objectName + QStringLiteral("Error"));
    return f;
}

void DocumentDialog::chooseType(const QString& code) {
    type_ = code;
    const int index = types_->findData(code);
    // A code not in the combo leaves the combo as it is, while type_ still takes the code.
    if (index >= 0) types_->setCurrentIndex(index);
    // Lines of one type mean something else under another: a count is no receipt.
    lines_.clear();
    // Lines are cleared before the refresh and redraw, so the redrawn list is empty and posting is
    // disabled again.
    refreshType();
    rebuildLines();
}

void DocumentDialog::refreshType() {
    const bool hasCost = documentTypeHasCost(type_);
    const bool transfer = type_ == QLatin1String("transfer");
    const bool targets = target_->count() > 0;
    targetLabel_->setVisible(transfer);
    // The target combo shows only when there is somewhere to move to; otherwise noTarget_ explains
    // why.
    target_->setVisible(transfer && targets);
    noTarget_->setVisible(transfer && !targets);
    hint_->setText(documentTypeLook(type_.toStdString()).hint);
    quantity_.label->setText(type_ == inventoryType ? QStringLiteral("Факт. остаток") : QStringLiteral("Количество"));
    cost_.label->setVisible(hasCost);
    cost_.edit->setVisible(hasCost);
    // A hidden cost field must not leave an old error showing.
    if (!hasCost) showFieldError(*cost_.error, {});
    // The supplier column shows only for costed types; when hidden, the comment takes the whole
    // bottom row.
    supplierBox_->setVisible(hasCost);
}

void DocumentDialog::showSuppliers() {
    const QVariant chosen = supplier_->currentData();
    // Signals are blocked while the combo is emptied and refilled, so the refill reports no change
    // of choice.
    const QSignalBlocker quiet(supplier_);
    supplier_->clear();
    // The "—" entry carries an invalid QVariant, which post() reads as no supplier.
    supplier_->addItem(QStringLiteral("—"), QVariant());
    for (const Supplier& supplier : suppliers_.suppliers()) {
        supplier_->addItem(QString::fromStdString(supplier.name()), QVariant::fromValue(supplier.id()));
    }
    // The choice made stays while its supplier is listed.
    supplier_->setCurrentIndex(std::max(0, chosen.isValid() ? supplier_->findData(chosen) : 0));
}

void DocumentDialog::chooseProduct(int row) {
    // A row outside the list, such as -1 from keepChoice, clears the choice; for a count the
    // quantity falls back to 0.
    if (row < 0 || row >= products_->rowCount()) {
        current_.reset();
        cost_.edit->clear();
        if (type_ == inventoryType) quantity_.edit->setText(QStringLiteral("0"));
        return;
    }
    // current_ now holds the chosen product, whose cost and stock prefill the fields below.
    current_ = products_->productAt(row);
    productList_->setCurrentIndex(products_->index(row));
    cost_.edit->setText(moneyFieldText(current_->costMoney()));
    // For a count the quantity starts at the recorded stock, so the user corrects it instead of
    // typing it whole.
    if (type_ == inventoryType) quantity_.edit->setText(quantity(current_->stock()));
}

void DocumentDialog::keepChoice() {
    if (!current_) return;
    // After a new page the chosen product is found again by id; if it is no longer listed the
    // choice is dropped rather than left on another row.
    const int row = products_->rowOf(current_->id());
    if (row < 0) {
        chooseProduct(-1);
    } else {
        productList_->setCurrentIndex(products_->index(row));
    }
}

void DocumentDialog::addLine() {
    // Without a chosen product nothing is parsed and no field error changes.
    if (!current_) throw FormatException("Выберите товар");
    const std::optional<double> quantity = typedQuantity(quantity_.edit->text());
    const std::string& unit = current_->unit();
    // The message is "Введите число" for text that is not a number, the unit's refusal when
    // takesQuantity rejects the amount for that unit, and empty otherwise, which clears an older
    // error.
    showFieldError(*quantity_.error, !quantity                         ? QStringLiteral("Введите число")
                                     : !takesQuantity(unit, *quantity) ? QString::fromStdString(fractionRefusal(unit))
                                                                       : QString());
    // The line's cost starts as the product's stored cost; a non-blank cost field on a costed type
    // overrides it and a blank one keeps it, so a stored cost of 100 with an empty field gives a
    // line at 100.
    Money cost = current_->costMoney();
    bool costReads = true;
    if (documentTypeHasCost(type_) && !cost_.edit->text().trimmed().isEmpty()) {
        const std::optional<Money> typed = Money::tryParse(cost_.edit->text().toStdString());
        costReads = typed.has_value();
        if (typed) cost = *typed;
    }
    showFieldError(*cost_.error, costReads ? QString() : QStringLiteral("Введите число"));
    // Both field errors are set before this return, so the user sees every bad field at once.
    if (!quantity || !takesQuantity(unit, *quantity) || !costReads) return;
    // Negative amounts are refused for every type, and zero for every type but a count.
    if (*quantity < 0 || (*quantity == 0 && type_ != inventoryType)) throw FormatException("Укажите количество");

    const std::int64_t id = current_->id();
    // One line per product: adding a product again replaces its earlier line and moves it to the
    // end.
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(),
                                [id](const DocumentLineInput& line) { return line.product.id() == id; }),
                 lines_.end());
    lines_.push_back({cost, *current_, *quantity});
    // The entry is reset for the next line: no product chosen, quantity 1, cost empty.
    current_.reset();
    productList_->clearSelection();
    productList_->setCurrentIndex({});
    quantity_.edit->setText(QStringLiteral("1"));
    cost_.edit->clear();
    rebuildLines();
}

void DocumentDialog::removeLine(std::int64_t productId) {
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(),
                                [productId](const DocumentLineInput& line) { return line.product.id() == productId; }),
                 lines_.end());
    rebuildLines();
}

void DocumentDialog::rebuildLines() {
    // Every layout item goes, the stretch and the empty hint included; a spacer's widget() is
    // null, and deleting null does nothing.
    while (QLayoutItem* item = linesLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Posting needs at least one line and no write running.
    post_->setEnabled(!lines_.empty() && !posting_);
    if (lines_.empty()) {
        auto* empty = hintLabel(QStringLiteral("Добавьте товары в документ"), QStringLiteral("documentLinesEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        linesLayout_->addWidget(empty);
        linesLayout_->addStretch(1);
        return;
    }
    const bool hasCost = documentTypeHasCost(type_);
    bool first = true;
    for (const DocumentLineInput& line : lines_) {
        // Dividers go between rows, never before the first.
        if (!first) linesLayout_->addWidget(divider());
        first = false;
        const std::string& unit = line.product.unit();
        QString subtitle;
        if (type_ == inventoryType) {
            // A count shows the stock recorded when the product was chosen beside the counted one.
            subtitle = QStringLiteral("Было ") + quantityWithUnit(line.product.stock(), unit) +
                       QStringLiteral(", станет ") + quantityWithUnit(line.quantity, unit);
        } else {
            subtitle = quantityWithUnit(line.quantity, unit);
            if (hasCost) subtitle += QStringLiteral(" × ") + moneyText(line.cost);
        }
        auto* row = new ListRow(nullptr, QString::fromStdString(line.product.name()), subtitle, {});
        // The object name carries the product id, so each line's row has its own name.
        row->setObjectName(QStringLiteral("documentLine_") + QString::number(line.product.id()));
        auto* remove = new IconButton(QStringLiteral("removeLineButton"), AppIcons::Kind::trash,
                                      AppTheme::onSurfaceVariant(), QStringLiteral("Убрать позицию"), 20, row);
        row->layout()->addWidget(remove);
        const std::int64_t id = line.product.id();
        // The button captures the product id rather than a position, so it removes the line for
        // that product whatever order lines_ holds.
        connect(remove, &QToolButton::clicked, this, [this, id] { guarded(this, [&] { removeLine(id); }); });
        linesLayout_->addWidget(row);
    }
    linesLayout_->addStretch(1);
}

void DocumentDialog::post() {
    if (posting_ || lines_.empty()) return;
    const bool hasCost = documentTypeHasCost(type_);
    std::optional<std::int64_t> supplier;
    // Only costed types take a supplier, and the "—" entry gives none.
    if (hasCost && supplier_->currentData().isValid()) supplier = supplier_->currentData().toLongLong();
    std::optional<std::int64_t> target;
    // With no warehouse chosen, target stays nullopt and is passed on as such.
    if (type_ == QLatin1String("transfer") && target_->currentData().isValid()) {
        target = target_->currentData().toLongLong();
    }
    // A second press while the write runs must not post the document twice.
    posting_ = true;
    post_->setEnabled(false);
    try {
        inventory_.createDocument(lines_, comment_->text().toStdString(), supplier, target, type_.toStdString());
    } catch (...) {
        // A failed write clears the flag and re-enables the button so the document can be posted
        // again, then the exception goes on.
        posting_ = false;
        post_->setEnabled(true);
        throw;
    }
    // The notice target is taken before accept(); a dialog without a parent shows the notice on
    // itself.
    QWidget* page = parentWidget() != nullptr ? parentWidget() : this;
    accept();
    showSuccess(page, QStringLiteral("Документ проведён, остатки обновлены"));
}

}  // namespace kavro
