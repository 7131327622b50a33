/*
 * Builds the till's goods card and switches what its stack shows. Typing in the field searches
 * through the model at once; Enter goes up as submitted, and a tile chosen in the grid goes up as
 * productChosen. The stack starts on the loading label and leaves it only at a model reset, when
 * showEmptyState shows the grid or the nothing-found label by the model's total. The grid's foot
 * room follows the one-line message height and is measured again when the style or font changes.
 */
#include "ui/features/pos/product_picker.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/search_index_label.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/pos/product_grid_view.h"

namespace kavro {

ProductPicker::ProductPicker(SearchIndexProgress& searchIndex, ProductGridModel::Reader reader, QWidget* parent)
    : QFrame(parent),
      model_(std::move(reader)),
      search_(new QLineEdit),
      searchIndex_(new SearchIndexLabel(searchIndex, this)),
      // Children from the start: the stack shows its first widget as it is added, and a widget
      // without a parent would open as a window of its own.
      grid_(new ProductGridView(model_, this)),
      nothing_(plainLabel(QStringLiteral("Ничего не найдено"), this)),
      loading_(loadingLabel(QStringLiteral("goodsLoading"))),
      stack_(new QStackedLayout) {
    setObjectName(QStringLiteral("productPicker"));
    setProperty("card", true);
    search_->setObjectName(QStringLiteral("posSearchField"));
    search_->setPlaceholderText(QStringLiteral("Сканируйте штрихкод или найдите товар"));
    search_->addAction(AppIcons::icon(AppIcons::Kind::scanner, AppTheme::onSurfaceVariant()),
                       QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    nothing_->setObjectName(QStringLiteral("nothingFound"));
    nothing_->setAlignment(Qt::AlignCenter);
    nothing_->setProperty("muted", true);

    // The loading label is built without this card as parent; giving it one before the stack adds
    // it keeps it from opening as its own window.
    loading_->setParent(this);
    loading_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(loading_);
    stack_->addWidget(grid_);
    stack_->addWidget(nothing_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(search_);
    layout->addWidget(searchIndex_);
    layout->addLayout(stack_, 1);
    stack_->setCurrentWidget(loading_);

    grid_->setFootRoom(SnackBar::oneLineHeight(*this));

    // Only edits by the user search here, not setText or clear from the page, which call filter
    // themselves when they need a search.
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& text) { guarded(this, [&] { filter(text.toStdString()); }); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { emit submitted(search_->text()); });
    connect(grid_, &ProductGridView::productChosen, this, &ProductPicker::productChosen);
    connect(&model_, &QAbstractItemModel::modelReset, this, &ProductPicker::showEmptyState);
}

void ProductPicker::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // Measured in the window's style, which arrives once the card is in it.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        grid_->setFootRoom(SnackBar::oneLineHeight(*this));
    }
}

void ProductPicker::filter(const std::string& text, std::function<void()> shown) {
    // The model runs the search; the field's text is neither read nor changed.
    model_.setSearch(text, std::move(shown));
}

void ProductPicker::focusSearch() { search_->setFocus(); }

void ProductPicker::showEmptyState() {
    // The cast gives both branches one pointer type, as QLabel and ProductGridView differ.
    stack_->setCurrentWidget(model_.total() == 0 ? static_cast<QWidget*>(nothing_) : grid_);
}

}  // namespace kavro
