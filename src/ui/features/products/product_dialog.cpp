/*
 * Creates or edits a product in a dialog whose fields are built once and laid out again each time
 * the extra fields are shown or hidden. The constructor fills fields_ in the order of FieldIndex,
 * so each index names its Field. placeFields decides which fields are visible from whether a
 * product is being edited, the right to see costs and the extra switch. save() checks the name and
 * the numbers, builds a ProductInput and hands it to the inventory view model, then accepts and
 * emits saved with the product and whether a label was asked for. A field that fails its check
 * keeps the dialog open with its message shown.
 */
#include "ui/features/products/product_dialog.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "domain/stock/product_input.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/dialog_typing.h"
#include "ui/core/widgets/field_error.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/heading_label.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/view_models/inventory_view_model.h"

namespace kavro {

namespace {

// The order matches the addField calls in the constructor; fields_[i] is the field of index i only
// while the two agree, so a new field needs an entry in both at the same place.
enum FieldIndex : std::size_t {
    name,
    barcode,
    sku,
    category,
    unit,
    price,
    cost,
    openingStock,
    minStock,
    stock,
    wholesalePrice,
    minPrice,
    maxStock,
    manufacturer,
    country,
    storagePlace,
};

QString qt(const std::string& text) { return QString::fromStdString(text); }

// A zero amount shows as an empty field, which the minimum price note reads as no limit.
QString moneyOrEmpty(Money amount) { return amount.minor() == 0 ? QString() : moneyFieldText(amount); }

}  // namespace

ProductDialog::ProductDialog(InventoryViewModel& inventory, const ProductRights& rights,
                             const std::optional<Product>& product, QWidget* parent)
    : QDialog(parent),
      inventory_(inventory),
      rights_(rights),
      product_(product),
      body_(new QWidget(this)),
      grid_(new QGridLayout),
      extraNote_(hintLabel(QStringLiteral("Ниже минимальной цены касса не даст продать даже со скидкой. Пусто — "
                                          "ограничения нет."),
                           QStringLiteral("productMinPriceNote"))),
      more_(new QPushButton(body_)) {
    // Every field is made inside the body, so that hiding and showing one never makes a window of it.
    extraNote_->setParent(body_);
    setObjectName(QStringLiteral("productDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = product ? QStringLiteral("Изменить товар") : QStringLiteral("Новый товар");
    setWindowTitle(title);
    auto* heading = new HeadingLabel(title, 1.3);
    heading->setObjectName(QStringLiteral("productDialogTitle"));

    // p is null for a new product, and every field below then takes its blank or default text,
    // such as "шт" for the unit and "0" for minimum stock.
    const Product* p = product ? &*product : nullptr;
    addField(QStringLiteral("productNameField"), QStringLiteral("Название *"), p ? qt(p->name()) : QString(), true);
    addField(QStringLiteral("productBarcodeField"), QStringLiteral("Код товара / содержимое QR"),
             p ? qt(p->barcode()) : QString());
    addField(QStringLiteral("productSkuField"), QStringLiteral("Артикул"), p ? qt(p->sku()) : QString());
    addField(QStringLiteral("productCategoryField"), QStringLiteral("Категория"), p ? qt(p->category()) : QString());
    addField(QStringLiteral("productUnitField"), QStringLiteral("Единица"), p ? qt(p->unit()) : QStringLiteral("шт"));
    addField(QStringLiteral("productPriceField"), QStringLiteral("Цена продажи, ₽"),
             p ? moneyFieldText(p->priceMoney()) : QString());
    addField(QStringLiteral("productCostField"), QStringLiteral("Закупочная цена, ₽"),
             p ? moneyFieldText(p->costMoney()) : QString());
    // Opening stock always starts at "0"; it is shown and read only for a new product.
    addField(QStringLiteral("productOpeningStockField"), QStringLiteral("Начальный остаток"), QStringLiteral("0"));
    addField(QStringLiteral("productMinStockField"), QStringLiteral("Минимальный остаток"),
             p ? quantity(p->minStock()) : QStringLiteral("0"));
    // Current stock is display text with its unit and a note, read-only and never read by save.
    addField(QStringLiteral("productStockField"), QStringLiteral("Текущий остаток"),
             p ? quantityWithUnit(p->stock(), p->unit()) + QStringLiteral(" — меняется документами") : QString());
    addField(QStringLiteral("productWholesaleField"), QStringLiteral("Оптовая цена, ₽"),
             p ? moneyOrEmpty(p->wholesalePriceMoney()) : QString());
    addField(QStringLiteral("productMinPriceField"), QStringLiteral("Минимальная цена, ₽"),
             p ? moneyOrEmpty(p->minPriceMoney()) : QString());
    addField(QStringLiteral("productMaxStockField"), QStringLiteral("Максимальный остаток"),
             p && p->maxStock() != 0 ? quantity(p->maxStock()) : QString());
    addField(QStringLiteral("productManufacturerField"), QStringLiteral("Производитель"),
             p ? qt(p->manufacturer()) : QString());
    addField(QStringLiteral("productCountryField"), QStringLiteral("Страна"), p ? qt(p->country()) : QString());
    addField(QStringLiteral("productStorageField"), QStringLiteral("Место хранения"),
             p ? qt(p->storagePlace()) : QString());
    // These six indices are the fields behind the switch: placeFields shows them only while
    // showMore_ is set, and save searches them for messages.
    extra_ = {wholesalePrice, minPrice, maxStock, manufacturer, country, storagePlace};
    fields_[stock].edit->setReadOnly(true);

    QAction* generate = fields_[barcode].edit->addAction(AppIcons::icon(AppIcons::Kind::qr, AppTheme::primary()),
                                                         QLineEdit::TrailingPosition);
    generate->setObjectName(QStringLiteral("generateProductCode"));
    generate->setToolTip(QStringLiteral("Сгенерировать уникальный код"));
    connect(generate, &QAction::triggered, this, [this] {
        // The generated code replaces whatever the barcode field held.
        guarded(this, [this] { fields_[barcode].edit->setText(qt(inventory_.generateProductCode())); });
    });

    more_->setObjectName(QStringLiteral("productMoreButton"));
    more_->setFlat(true);
    more_->setAutoDefault(false);
    connect(more_, &QPushButton::clicked, this, [this] { showMoreFields(!showMore_); });

    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(16);
    grid_->setVerticalSpacing(4);
    bodyLayout->addLayout(grid_);
    bodyLayout->addStretch(1);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("cancelProductButton"));
    auto* saveButton =
        new QPushButton(AppIcons::icon(AppIcons::Kind::save, AppTheme::onPrimary()), QStringLiteral("Сохранить"));
    saveButton->setObjectName(QStringLiteral("saveProductButton"));
    saveButton->setProperty("filled", true);
    QPushButton* savePrint = nullptr;
    // Save-and-print exists only with the right to print; it calls save(true).
    if (rights.canPrint) {
        savePrint = new QPushButton(AppIcons::icon(AppIcons::Kind::qr, AppTheme::primary()),
                                    QStringLiteral("Сохранить и печатать"));
        savePrint->setObjectName(QStringLiteral("saveAndPrintProductButton"));
        connect(savePrint, &QPushButton::clicked, this, [this] { guarded(this, [this] { save(true); }); });
    }
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { save(false); }); });

    // The fields scroll in a low window; the buttons stay in view.
    auto* frame = new DialogFrame(*this, 640);
    frame->head()->addWidget(heading);
    frame->body()->addWidget(body_);
    frame->setButtons(savePrint != nullptr ? actionRow({cancel, savePrint, saveButton})
                                           : actionRow({cancel, saveButton}));

    // The extra fields start open when the edited product already has a value in any of them, so
    // stored data is not hidden; a new product starts with them closed.
    const bool more = p != nullptr &&
                      (p->wholesalePriceMoney().minor() != 0 || p->minPriceMoney().minor() != 0 || p->maxStock() > 0 ||
                       !p->manufacturer().empty() || !p->country().empty() || !p->storagePlace().empty());
    showMoreFields(more);
    DialogTyping::install(*this, fields_[name].edit, saveButton);
}

ProductDialog::Field& ProductDialog::addField(const QString& objectName, const QString& label, const QString& text,
                                              bool wide) {
    Field field;
    field.edit = new QLineEdit(text, body_);
    field.edit->setObjectName(objectName);
    field.edit->setProperty("wide", wide);
    field.label = plainLabel(label, body_);
    field.label->setBuddy(field.edit);
    field.label->setProperty("muted", true);
    field.error = fieldError(*field.edit, objectName + QStringLiteral("Error"));
    // Marked while its field is hidden, a line without a parent would stand as a window of its own.
    field.error->setParent(body_);
    fields_.push_back(field);
    // The reference points into fields_ and holds only until the next push_back.
    return fields_.back();
}

void ProductDialog::placeFields() {
    while (grid_->count() > 0) delete grid_->takeAt(0);
    int row = 0;
    int column = 0;
    // Puts a caption, a field and an error on three grid rows. A wide field starts a fresh row
    // when the current one is half full and spans both columns: name at row 0 takes both, barcode
    // and sku share row 3, and category goes to row 6.
    const auto place = [&](QWidget* label, QWidget* edit, QWidget* error, bool wide) {
        if (wide && column == 1) {
            row += 3;
            column = 0;
        }
        const int span = wide ? 2 : 1;
        grid_->addWidget(label, row, column, 1, span);
        grid_->addWidget(edit, row + 1, column, 1, span);
        if (error != nullptr) grid_->addWidget(error, row + 2, column, 1, span);
        column += span;
        if (column >= 2) {
            row += 3;
            column = 0;
        }
    };
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        Field& field = fields_[i];
        bool shown = true;
        // Opening stock is shown only for a new product, current stock only for an existing one
        // and cost only with the right; the extra test comes last, so it decides for the six extra
        // fields.
        if (i == openingStock) shown = !product_;
        if (i == stock) shown = product_.has_value();
        if (i == cost) shown = rights_.canSeeCosts;
        if (std::find(extra_.begin(), extra_.end(), i) != extra_.end()) shown = showMore_;
        field.label->setVisible(shown);
        field.edit->setVisible(shown);
        // A hidden field's error is hidden too, and the field takes no grid cell, so the next
        // field moves into its place.
        if (!shown) {
            field.error->hide();
            continue;
        }
        // wholesalePrice is the first extra field, so with the extras shown the switch stands on
        // its own row just above it.
        if (i == wholesalePrice) {
            // The switch stands below the main fields, before the extra ones.
            if (column == 1) {
                row += 3;
                column = 0;
            }
            grid_->addWidget(more_, row, 0, 1, 2, Qt::AlignLeft);
            ++row;
        }
        // The minimum price note goes before maximum stock, that is, just below the minimum price
        // field it explains.
        if (i == maxStock) {
            if (column == 1) {
                row += 3;
                column = 0;
            }
            grid_->addWidget(extraNote_, row, 0, 1, 2);
            ++row;
        }
        place(field.label, field.edit, field.error, field.edit->property("wide").toBool());
    }
    // With the extras hidden the loop never reaches wholesalePrice, so the switch goes after the
    // last main field shown.
    if (!showMore_) {
        if (column == 1) row += 3;
        grid_->addWidget(more_, row, 0, 1, 2, Qt::AlignLeft);
    }
    extraNote_->setVisible(showMore_);
    extraNote_->setWordWrap(true);
}

void ProductDialog::showMoreFields(bool on) {
    showMore_ = on;
    more_->setText(on ? QStringLiteral("Скрыть дополнительно")
                      : QStringLiteral("Дополнительно: цены, производитель, хранение"));
    more_->setIcon(AppIcons::icon(on ? AppIcons::Kind::expandLess : AppIcons::Kind::expandMore, AppTheme::primary()));
    // The text, the icon and the whole layout follow the new state.
    placeFields();
}

void ProductDialog::save(bool printLabel) {
    bool valid = true;
    const QString typedName = fields_[name].edit->text();
    showFieldError(*fields_[name].error,
                   typedName.trimmed().isEmpty() ? QStringLiteral("Обязательное поле") : QString());
    // valid starts as the name's check; each money and number call below ANDs in its own, so one
    // bad field leaves it false while every field still gets its message set or cleared.
    valid = !typedName.trimmed().isEmpty();

    // A field typed with a slip is named, never taken for zero: "12,5О" is no free product.
    const auto money = [&](std::size_t index) {
        Field& field = fields_[index];
        const std::optional<Money> value = typedMoney(field.edit->text());
        showFieldError(*field.error, value ? QString() : QStringLiteral("Введите число"));
        valid = valid && value.has_value();
        return value.value_or(Money::zero);
    };
    const auto number = [&](std::size_t index) {
        Field& field = fields_[index];
        const std::optional<double> value = typedNumber(field.edit->text());
        showFieldError(*field.error, value ? QString() : QStringLiteral("Введите число"));
        valid = valid && value.has_value();
        return value.value_or(0.0);
    };

    ProductInput input;
    if (product_) input.id = product_->id();
    input.name = typedName.toStdString();
    input.barcode = fields_[barcode].edit->text().toStdString();
    input.sku = fields_[sku].edit->text().toStdString();
    input.category = fields_[category].edit->text().toStdString();
    input.unit = fields_[unit].edit->text().toStdString();
    input.price = money(price);
    // Without the right to see costs the field is not there: the stored cost stays.
    input.cost = rights_.canSeeCosts ? money(cost) : (product_ ? product_->costMoney() : Money::zero);
    // The extra fields are parsed even while hidden, so a bad value in one of them blocks saving.
    input.wholesalePrice = money(wholesalePrice);
    input.minPrice = money(minPrice);
    input.minStock = number(minStock);
    input.maxStock = number(maxStock);
    // For an existing product the opening stock field is not read and 0 is sent.
    input.openingStock = product_ ? 0.0 : number(openingStock);
    input.manufacturer = fields_[manufacturer].edit->text().toStdString();
    input.country = fields_[country].edit->text().toStdString();
    input.storagePlace = fields_[storagePlace].edit->text().toStdString();
    if (!valid) {
        // A message on a hidden field would go unseen.
        for (std::size_t index : extra_) {
            // placeFields hid the errors of hidden fields, so an extra field with a message opens
            // the extras and has its message shown again now that the field is visible.
            if (fields_[index].error->isVisibleTo(this) || !fields_[index].error->text().isEmpty()) {
                if (!showMore_) showMoreFields(true);
                showFieldError(*fields_[index].error, fields_[index].error->text());
            }
        }
        return;
    }

    // If saveProduct throws, nothing below runs and the dialog stays open with what was typed.
    const Product saved = inventory_.saveProduct(input);
    // saved_ and labelAsked_ are set before accept so whoever reacts to the result can read them;
    // the saved signal then carries the same values.
    saved_ = saved;
    labelAsked_ = printLabel;
    accept();
    emit this->saved(printLabel, saved);
}

}  // namespace kavro
