/*
 * Builds the goods page: a header with delete, label and new-product buttons, a switch between the
 * active and archived lists, a search field, and a stack holding a table, a card view and an
 * empty-list label, all fed by one ProductTableModel. The inventory view model's changed signal
 * drives refresh, which re-reads the rights, reloads the model, sizes the columns, updates the
 * counts and buttons, and picks the page to show. Ticks shared by the table and the cards feed the
 * delete and label buttons through showSelection. Row actions come from productRowMenu and run in
 * act, mostly behind confirm or edit dialogs; every slot's work runs inside guarded.
 */
#include "ui/features/products/products_view.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "data/services/printing/label_print_service.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/confirm_dialog.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/menu_placement.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/right_click.h"
#include "ui/core/widgets/search_index_label.h"
#include "ui/core/widgets/segmented_selector.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/products/deletion_question.h"
#include "ui/features/products/label_print_dialog.h"
#include "ui/features/products/product_card_view.h"
#include "ui/features/products/product_dialog.h"
#include "ui/features/products/product_menu_delegate.h"
#include "ui/features/products/product_row_menu.h"
#include "ui/features/products/product_table_model.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

namespace {

// Values of the two switch segments; refresh also finds each segment's button by adding "Segment"
// to the value.
const QString kActive = QStringLiteral("active");
const QString kArchive = QStringLiteral("archive");

// The button is taken off auto-default so it never claims the Enter key as a default button.
QPushButton* headerButton(const QString& objectName, AppIcons::Kind icon, const QColor& colour, const QString& text) {
    auto* button = new QPushButton(AppIcons::icon(icon, colour), text);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

// The widest count a selection's button keeps room for: ticking up to this many products widens
// no button, so none moves the others in the header's rows.
const QString kWidestCount = QStringLiteral("999");

// For example, the label "Удалить" and a count of 3 give "Удалить (3)".
QString countButtonText(const QString& label, qint64 count) {
    return label + QStringLiteral(" (") + wholeNumber(count) + QLatin1Char(')');
}

// Makes the button at least as wide as it is with the widest count, in the font it is drawn with.
void keepRoomForCount(QPushButton& button) {
    const QFontMetrics metrics = button.fontMetrics();
    const QString text = button.text();
    // With "Удалить (3)", the last '(' is at index 8, and mid(9, 11 - 8 - 2) gives "3". With no
    // parenthesis the count is empty, so room is kept for all of "999".
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    const QString count = open < 0 ? QString() : text.mid(open + 1, text.size() - open - 2);
    // A count already wider than "999", such as 1000, makes this negative, so the max below adds
    // nothing and the button grows with its text.
    const int more = metrics.horizontalAdvance(kWidestCount) - metrics.horizontalAdvance(count);
    button.setMinimumWidth(button.sizeHint().width() + std::max(0, more));
}

}  // namespace

ProductsView::ProductsView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      inventory_(registry.get<InventoryViewModel>()),
      session_(registry.get<SessionViewModel>()),
      admin_(registry.get<AdminViewModel>()),
      labels_(registry.get<LabelPrintService>()),
      model_(new ProductTableModel(this)),
      // On the red fill, as the filled buttons' icons stand on their green.
      deleteButton_(
          headerButton(QStringLiteral("deleteProductsButton"), AppIcons::Kind::trash, AppTheme::onError(), QString())),
      labelsButton_(
          headerButton(QStringLiteral("printLabelsButton"), AppIcons::Kind::qr, AppTheme::primary(), QString())),
      newButton_(headerButton(QStringLiteral("newProductButton"), AppIcons::Kind::plus, AppTheme::onPrimary(),
                              QStringLiteral("Новый товар"))),
      switch_(new SegmentedSelector),
      search_(new QLineEdit),
      searchIndex_(new SearchIndexLabel(inventory_.searchIndex(), this)),
      stack_(new QStackedWidget),
      table_(new QTableView),
      cards_(new ProductCardView(*model_)),
      empty_(plainLabel()),
      menuDelegate_(new ProductMenuDelegate(table_)) {
    // The delete button takes the destructive style, and the new button takes the filled one.
    AppTheme::setRole(*deleteButton_, "destructive");
    newButton_->setProperty("filled", true);
    header_ = new PageHeader(QStringLiteral("Товары"), QString(), {deleteButton_, labelsButton_, newButton_});
    // The sheet gives the buttons their font: their room for a count is measured in it.
    for (QPushButton* button : {deleteButton_, labelsButton_}) button->installEventFilter(this);

    switch_->setObjectName(QStringLiteral("productsArchiveSwitch"));
    switch_->addSegment(kActive, QString(), AppIcons::Kind::box);
    switch_->addSegment(kArchive, QString(), AppIcons::Kind::archive);
    switch_->setMaximumWidth(420);

    search_->setObjectName(QStringLiteral("productSearchField"));
    search_->setPlaceholderText(QStringLiteral("Название, штрихкод или артикул"));
    search_->addAction(AppIcons::icon(AppIcons::Kind::search, AppTheme::onSurfaceVariant()),
                       QLineEdit::LeadingPosition);
    QAction* clear = search_->addAction(AppIcons::icon(AppIcons::Kind::close, AppTheme::onSurfaceVariant()),
                                        QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clearProductSearch"));
    // Hidden until there is text to clear.
    clear->setVisible(false);

    table_->setObjectName(QStringLiteral("productsTable"));
    table_->setModel(model_);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed height of 40 matches the menu delegate's size hint, so the icon cell fills the row.
    table_->verticalHeader()->setDefaultSectionSize(40);
    // Rows are never selected by the view: the ticks in the check column are the selection.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(false);
    table_->setWordWrap(false);
    table_->setMouseTracking(true);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->horizontalHeader()->setHighlightSections(false);
    // The name column stretches and the others are fixed, so the table never needs to scroll
    // sideways.
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    empty_->setObjectName(QStringLiteral("productsEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setProperty("muted", true);
    stack_->addWidget(table_);
    stack_->addWidget(cards_);
    stack_->addWidget(empty_);
    // The stack's resizes are watched so the page can switch between table and cards as its width
    // changes.
    stack_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);
    layout->addWidget(header_);
    layout->addWidget(switch_);
    layout->addWidget(search_);
    layout->addWidget(searchIndex_);
    // The stack alone takes the spare height.
    layout->addWidget(stack_, 1);

    connect(newButton_, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { openProductDialog(std::nullopt); }); });
    connect(labelsButton_, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { openLabelDialog(model_->selectedProducts()); }); });
    connect(deleteButton_, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { askToDelete(model_->selectedProducts()); }); });
    connect(switch_, &SegmentedSelector::valueChosen, this,
            [this](const QString& value) { guarded(this, [this, &value] { showArchive(value == kArchive); }); });
    // Each keystroke sets the search on the view model, and the listing then follows through its
    // changed signal.
    connect(search_, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        clear->setVisible(!text.isEmpty());
        guarded(this, [this, &text] { inventory_.setSearch(text.toStdString()); });
    });
    // Clearing the field sends textChanged, which resets the search and hides this action again.
    connect(clear, &QAction::triggered, this, [this] { search_->clear(); });
    // A click opens the row menu in the menu column or the product in the name column; clicks on
    // other columns do nothing here.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        guarded(this, [this, &index] {
            const auto column = model_->columnKind(index.column());
            if (column == ProductTableModel::Column::menu) {
                if (!index.data(ProductTableModel::hasMenuRole).toBool()) return;
                const QRect cell = table_->visualRect(index);
                // The menu opens at the cell's bottom-left corner, mapped from the viewport to the
                // screen.
                showMenu(index.row(), table_->viewport()->mapToGlobal(cell.bottomLeft()));
            } else if (column == ProductTableModel::Column::name) {
                openRow(index.row());
            }
        });
    });
    // Right clicks on the table and on the cards share this lambda, and it shows a menu only for
    // rows that have one.
    const auto menuAt = [this](const QModelIndex& index, QPoint at) {
        if (index.data(ProductTableModel::hasMenuRole).toBool()) showMenu(index.row(), at);
    };
    onRightClick(*table_, *this, menuAt);
    onRightClick(*cards_, *this, menuAt);
    connect(cards_, &ProductCardView::openRequested, this,
            [this](int row) { guarded(this, [this, row] { openRow(row); }); });
    connect(cards_, &ProductCardView::menuRequested, this,
            [this](int row, const QPoint& at) { guarded(this, [this, row, &at] { showMenu(row, at); }); });
    connect(model_, &ProductTableModel::selectionChanged, this, [this] { guarded(this, [this] { showSelection(); }); });
    // Every change in the inventory rebuilds the whole listing.
    connect(&inventory_, &InventoryViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    connect(&inventory_, &InventoryViewModel::loadFailed, this,
            [this](const std::exception_ptr& error) { guarded(this, [&] { showError(this, error); }); });
    // The first listing is shown at construction, before any change arrives.
    refresh();
}

void ProductsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window back from the task bar shows the list as it was left; the page opened from the
    // side bar lists the goods again for its own search text, as another program may have
    // changed them meanwhile (the program's own writes reload them through the view model).
    if (event->spontaneous()) return;
    guarded(this, [this] { inventory_.setSearch(search_->text().toStdString()); });
}

bool ProductsView::showsTable() const { return stack_->currentWidget() == table_; }

bool ProductsView::eventFilter(QObject* watched, QEvent* event) {
    // The current page is chosen while the resize is still being handled, before the stack lays
    // out its children.
    if (watched == stack_ && event->type() == QEvent::Resize) chooseLayout();
    if ((watched == deleteButton_ || watched == labelsButton_) &&
        (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)) {
        keepRoomForCount(*static_cast<QPushButton*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

void ProductsView::chooseLayout() {
    // With no products in the listing, the label is shown whatever the width.
    if (model_->total() == 0) {
        stack_->setCurrentWidget(empty_);
    } else {
        // At least tableWidth pixels shows the table; anything narrower shows the cards.
        stack_->setCurrentWidget(stack_->width() >= tableWidth ? static_cast<QWidget*>(table_) : cards_);
    }
    // Called while the stack is resized, before its layout is: the page shown takes the new size.
    stack_->currentWidget()->resize(stack_->size());
}

void ProductsView::refresh() {
    // Rights are read anew each time, so a change of employee or permissions changes the columns
    // and buttons on the next refresh.
    const ProductRights rights = ProductRights::of(session_.employee());
    const bool archived = showArchived_;
    InventoryViewModel& inventory = inventory_;
    // The model is reset with the first page of the chosen list; ticks survive it because show
    // leaves them alone.
    model_->show(rights, archived, inventory.firstPage(archived), inventory.pagesOf(archived));

    QHeaderView* columns = table_->horizontalHeader();
    // The menu column stays fixed and the name column takes the stretch instead.
    columns->setStretchLastSection(false);
    for (int column = 0; column < model_->columnCount(); ++column) {
        using Column = ProductTableModel::Column;
        const Column kind = model_->columnKind(column);
        columns->setSectionResizeMode(column, kind == Column::name ? QHeaderView::Stretch : QHeaderView::Fixed);
        // Narrow enough that the name keeps about a third of a 760-pixel table, wide enough that a
        // price of millions and a stock of thousands show whole.
        const QFontMetrics metrics(table_->font());
        // At least 100 pixels, or the width of a formatted 9 999 999.99 plus 20 pixels of padding,
        // whichever is larger; price and cost both use it.
        const int figure = std::max(100, metrics.horizontalAdvance(money(9999999.99)) + 20);
        // At least 90 pixels, or a formatted 99 999.5 with its unit plus padding.
        const int stock = std::max(90, metrics.horizontalAdvance(quantity(99999.5) + QStringLiteral(" шт")) + 20);
        const int width = kind == Column::check      ? 40
                          : kind == Column::menu     ? 44
                          : kind == Column::code     ? 130
                          : kind == Column::category ? 110
                          : kind == Column::stock    ? stock
                                                     : figure;
        if (kind != Column::name) table_->setColumnWidth(column, width);
        // The delegate is set again for every column because the column positions move with the
        // rights. With the check column and no costs the menu sits at 6; once costs are shown,
        // stock moves to 6 and the menu to 7, so 6 must lose the menu delegate.
        table_->setItemDelegateForColumn(column, kind == Column::menu ? menuDelegate_ : nullptr);
    }

    // The subtitle counts the whole list shown, not only the rows read so far.
    const qint64 count = archived ? inventory_.archivedCount() : inventory_.productCount();
    header_->setSubtitle(countText(count, "позиция", "позиции", "позиций") +
                         (archived ? QStringLiteral(" в архиве") : QStringLiteral(" в каталоге")));
    switch_->findChild<QPushButton*>(kActive + QStringLiteral("Segment"))
        ->setText(QStringLiteral("Активные (") + wholeNumber(inventory_.productCount()) + QLatin1Char(')'));
    switch_->findChild<QPushButton*>(kArchive + QStringLiteral("Segment"))
        ->setText(QStringLiteral("Архив (") + wholeNumber(inventory_.archivedCount()) + QLatin1Char(')'));
    switch_->setValue(archived ? kArchive : kActive);
    // With an empty archive the switch is hidden on the active list, but it stays while the
    // archive is shown so the way back remains.
    switch_->setVisible(inventory_.archivedCount() > 0 || archived);
    // New goods are made only from the active list, and only by editors.
    newButton_->setVisible(rights.canEdit && !archived);
    // The first lists are still on their way: nothing is known to be missing yet.
    empty_->setText(inventory_.loading() ? QStringLiteral("Загрузка…")
                    : archived           ? QStringLiteral("Архив пуст.")
                               : QStringLiteral("Товары не найдены. Добавьте первую позицию."));
    // The buttons are updated before the layout is chosen, so both reflect the reloaded model.
    showSelection();
    chooseLayout();
}

void ProductsView::showSelection() {
    const ProductRights& rights = model_->rights();
    // Only ticks on rows read so far are counted, so after a refresh a tick on a row beyond the
    // first page is not counted until that page is read again.
    const auto count = static_cast<qint64>(model_->selectedProducts().size());
    // The red button keeps its place while it is hidden, so that ticking a product moves no
    // other button into the header's next row, and the red one never appears where another stood.
    QSizePolicy policy = deleteButton_->sizePolicy();
    // Non-editors never see this button, so it keeps no room for them.
    policy.setRetainSizeWhenHidden(rights.canEdit);
    deleteButton_->setSizePolicy(policy);
    deleteButton_->setText(countButtonText(QStringLiteral("Удалить"), count));
    deleteButton_->setVisible(rights.canEdit && count > 0);
    labelsButton_->setText(countButtonText(QStringLiteral("Этикетки"), count));
    // Labels are offered only on the active list; the button stays visible with no ticks but is
    // disabled.
    labelsButton_->setVisible(rights.canPrint && !showArchived_);
    labelsButton_->setEnabled(count > 0);
    // The new text sets the width again, so the buttons keep room for up to "999".
    for (QPushButton* button : {deleteButton_, labelsButton_}) keepRoomForCount(*button);
}

void ProductsView::showArchive(bool archived) {
    // Choosing the list already shown does nothing, so the ticks survive.
    if (archived == showArchived_) return;
    showArchived_ = archived;
    // Ticks from one list mean nothing in the other, so they are dropped before the reload.
    model_->clearSelection();
    refresh();
}

void ProductsView::openRow(int row) {
    // Clicks on a name open nothing for non-editors or on the archived list.
    if (!model_->rights().canEdit || showArchived_) return;
    openProductDialog(model_->productAt(row));
}

void ProductsView::showMenu(int row, const QPoint& globalPosition) {
    // The product is copied, so the actions keep it even after a refresh replaces the model's
    // rows.
    const Product product = model_->productAt(row);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("productRowMenu"));
    // The menu deletes itself once closed, so a new menu per click leaves nothing behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ProductMenuItem& item : productRowMenu(model_->rights(), showArchived_)) {
        QAction* action = menu->addAction(item.text);
        action->setObjectName(QStringLiteral("menu_") + item.value);
        if (item.warning) {
            action->setProperty("warning", true);
            action->setIcon(AppIcons::icon(AppIcons::Kind::trash, ConfirmDialog::warningColour()));
        }
        // Copied so each action's lambda holds its own value after the loop's item is gone.
        const QString value = item.value;
        connect(action, &QAction::triggered, this,
                [this, value, product] { guarded(this, [this, &value, &product] { act(value, product); }); });
    }
    popupWithin(*menu, *this, globalPosition);
}

// Each value matches one produced by productRowMenu; any other value does nothing.
void ProductsView::act(const QString& value, const Product& product) {
    if (value == QStringLiteral("print")) {
        openLabelDialog({product});
    } else if (value == QStringLiteral("edit")) {
        openProductDialog(product);
    } else if (value == QStringLiteral("archive")) {
        askToArchive(product);
    } else if (value == QStringLiteral("restore")) {
        inventory_.restoreProduct(product.id());
        // The restored product leaves the archived list, so its tick is dropped.
        model_->deselect({product.id()});
    } else if (value == QStringLiteral("delete")) {
        askToDelete({product});
    }
}

ProductDialog* ProductsView::openProductDialog(const std::optional<Product>& product) {
    // The dialog gets rights read at the moment it opens. Afterwards the label dialog is opened
    // only when the dialog reports both a saved product and a request to print its label.
    return openDialog(this, new ProductDialog(inventory_, ProductRights::of(session_.employee()), product, this),
                      [this](ProductDialog& dialog) {
                          if (dialog.labelAsked() && dialog.savedProduct()) openLabelDialog({*dialog.savedProduct()});
                      });
}

LabelPrintDialog* ProductsView::openLabelDialog(const std::vector<Product>& products) {
    return openDialog(this, new LabelPrintDialog(admin_, labels_, products, this));
}

void ProductsView::askToArchive(const Product& product) {
    // Only the id is captured: the action needs nothing else from the product.
    const std::int64_t id = product.id();
    openDialog(
        this,
        new ConfirmDialog(QStringLiteral("Архивировать товар?"),
                          QString::fromStdString(product.name()) +
                              QStringLiteral("\n\nТовар исчезнет из кассы и каталога, но останется в архиве — его "
                                             "можно вернуть в любой момент."),
                          QStringLiteral("В архив"), this),
        [this, id](ConfirmDialog&) {
            inventory_.archiveProduct(id);
            // The archived row leaves the active list, so its tick is dropped and no longer
            // counts.
            model_->deselect({id});
        });
}

void ProductsView::askToDelete(const std::vector<Product>& products) {
    // With nothing to delete no question is asked.
    if (products.empty()) return;
    std::int64_t documentLines = 0;
    std::int64_t saleLines = 0;
    QStringList names;
    std::vector<std::int64_t> ids;
    // Usage is added up over all products; for example, two products with 3 and 0 document lines
    // give 3 for the question.
    for (const Product& product : products) {
        const UsageCounts usage = inventory_.productUsage(product.id());
        documentLines += usage.documentLines;
        saleLines += usage.saleLines;
        names << QString::fromStdString(product.name());
        ids.push_back(product.id());
    }
    const DeletionQuestion asked = DeletionQuestion::of(names, documentLines, saleLines);
    // One product is named in the success message; more than one are counted instead.
    const QString done = ids.size() == 1
                             ? QStringLiteral("Товар «") + names.front() + QStringLiteral("» удалён")
                             : QStringLiteral("Удалено товаров: ") + wholeNumber(static_cast<long long>(ids.size()));
    openDialog(this, new ConfirmDialog(asked.title, asked.text, QStringLiteral("Удалить навсегда"), this, true),
               [this, ids, done](ConfirmDialog&) {
                   inventory_.deleteProducts(ids);
                   // Deleted ids are dropped from the ticks, so the buttons stop counting products
                   // that no longer exist.
                   model_->deselect(ids);
                   showSuccess(this, done);
               });
}

}  // namespace kavro
