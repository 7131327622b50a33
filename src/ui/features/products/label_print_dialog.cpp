/*
 * Edits a QR label template and prints labels for the given products. The constructor fills the
 * size and sheet fields and the four text chips from the admin settings, using a default where a
 * key is missing, while the start position and the copies start at 1. Every field's text change
 * refreshes the start position's caption with the number of places on the sheet. print() reads the
 * fields through layout(), checks the size and the grid, saves the template's settings through the
 * admin view model, prints, and closes the dialog. A failed check throws before anything is saved.
 */
#include "ui/features/products/label_print_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "core/errors/format_exception.h"
#include "core/text/number_text.h"
#include "data/services/printing/label_print_service.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/dialog_typing.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/heading_label.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/view_models/admin_view_model.h"

namespace kavro {

namespace {

using Settings = std::map<std::string, std::string>;

// The fallback is used only when the key is absent; a key stored with an empty value stays empty.
QString setting(const Settings& settings, const char* key, const char* missing) {
    const auto found = settings.find(key);
    return QString::fromStdString(found == settings.end() ? std::string(missing) : found->second);
}

// A size kept with a point ("2.5") as the field shows it: "2,5".
QString millimetres(const Settings& settings, const char* key, const char* missing) {
    return decimalText(numberFrom(setting(settings, key, missing)), 0, 1);
}

// A whole number as typed; anything else counts as 1.
int wholeOr1(const QLineEdit* field) {
    long long value = 0;
    if (!parseInt64(field->text().trimmed().toStdString(), value)) return 1;
    // A parsed value is clamped to ±1,000,000 so it fits an int; 0 and negatives pass through as
    // typed, so "-3" gives -3, which print() then checks against 1 for columns and rows.
    return static_cast<int>(std::clamp<long long>(value, -1'000'000, 1'000'000));
}

QPushButton* chip(const QString& objectName, const QString& text, const Settings& settings, const char* key) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCheckable(true);
    // Not auto-default, so a chip that has focus does not become the button Enter presses.
    button->setAutoDefault(false);
    button->setProperty("segment", true);
    const auto found = settings.find(key);
    // A chip is on unless its setting is stored as exactly "0", so a missing key or any other
    // value shows that text on the label.
    button->setChecked(found == settings.end() || found->second != "0");
    return button;
}

}  // namespace

LabelPrintDialog::LabelPrintDialog(AdminViewModel& admin, LabelPrintService& labels, std::vector<Product> products,
                                   QWidget* parent)
    : QDialog(parent), admin_(admin), labels_(labels), products_(std::move(products)) {
    setObjectName(QStringLiteral("labelPrintDialog"));
    // The dialog frees itself once closed; a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = QStringLiteral("QR-этикетки · ") +
                          countText(static_cast<long long>(products_.size()), "товар", "товара", "товаров");
    setWindowTitle(title);
    auto* heading = new HeadingLabel(title, 1.3);
    heading->setObjectName(QStringLiteral("labelDialogTitle"));

    const Settings& settings = admin_.settings();
    // Sizes and gaps go through millimetres so a stored "2.5" shows with a comma; columns and rows
    // are shown as stored.
    width_ = addField(QStringLiteral("labelWidthField"), millimetres(settings, "label_width_mm", "45"));
    height_ = addField(QStringLiteral("labelHeightField"), millimetres(settings, "label_height_mm", "60"));
    columns_ = addField(QStringLiteral("labelColumnsField"), setting(settings, "label_columns", "1"));
    rows_ = addField(QStringLiteral("labelRowsField"), setting(settings, "label_rows", "1"));
    gapX_ = addField(QStringLiteral("labelGapXField"), millimetres(settings, "label_gap_x_mm", "2"));
    gapY_ = addField(QStringLiteral("labelGapYField"), millimetres(settings, "label_gap_y_mm", "2"));
    margin_ = addField(QStringLiteral("labelMarginField"), millimetres(settings, "label_margin_mm", "2"));
    start_ = addField(QStringLiteral("labelStartField"), QStringLiteral("1"));
    copies_ = addField(QStringLiteral("labelCopiesField"), QStringLiteral("1"));
    // Made before the grid so the loop below can put it in place of a plain caption for start_.
    startLabel_ = plainLabel();
    startLabel_->setObjectName(QStringLiteral("labelStartLabel"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    // Laid out two per row, each caption on the grid row above its field: entry 3 (rows) gets
    // caption row 2 and field row 3 in column 1.
    const std::pair<QString, QLineEdit*> fields[] = {
        {QStringLiteral("Ширина, мм"), width_},      {QStringLiteral("Высота, мм"), height_},
        {QStringLiteral("Столбцов"), columns_},      {QStringLiteral("Строк"), rows_},
        {QStringLiteral("Промежуток X, мм"), gapX_}, {QStringLiteral("Промежуток Y, мм"), gapY_},
        {QStringLiteral("Поля, мм"), margin_},       {QString(), start_},
        {QStringLiteral("Копий каждого"), copies_},
    };
    int index = 0;
    for (const auto& [text, field] : fields) {
        // The start field's caption is startLabel_, whose text showStartBound keeps up to date,
        // which is why its entry carries an empty string.
        QLabel* label = field == start_ ? startLabel_ : plainLabel(text);
        label->setProperty("muted", true);
        label->setBuddy(field);
        grid->addWidget(label, (index / 2) * 2, index % 2);
        grid->addWidget(field, (index / 2) * 2 + 1, index % 2);
        ++index;
    }

    showName_ = chip(QStringLiteral("labelShowName"), QStringLiteral("Название"), settings, "label_show_name");
    showPrice_ = chip(QStringLiteral("labelShowPrice"), QStringLiteral("Цена"), settings, "label_show_price");
    showSku_ = chip(QStringLiteral("labelShowSku"), QStringLiteral("Артикул"), settings, "label_show_sku");
    showCode_ = chip(QStringLiteral("labelShowCode"), QStringLiteral("Код текстом"), settings, "label_show_code");
    auto* chips = new QHBoxLayout;
    for (QPushButton* button : {showName_, showPrice_, showSku_, showCode_}) chips->addWidget(button);
    chips->addStretch(1);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("cancelLabelsButton"));
    auto* printButton =
        new QPushButton(AppIcons::icon(AppIcons::Kind::printer, AppTheme::onPrimary()), QStringLiteral("Печатать"));
    printButton->setObjectName(QStringLiteral("printLabelsNowButton"));
    printButton->setProperty("filled", true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(printButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { print(); }); });

    auto* frame = new DialogFrame(*this, 520);
    frame->head()->addWidget(heading);
    QVBoxLayout* layout = frame->body();
    layout->setSpacing(12);
    auto* hint =
        plainLabel(QStringLiteral("Шаблон можно подогнать под рулон или частично использованный лист. Для "
                                  "стикера 45×60 оставьте значения 45 и 60."));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addLayout(grid);
    layout->addLayout(chips);
    layout->addWidget(
        hintLabel(QStringLiteral("QR содержит код товара. Его можно сканировать в кассе и в строке поиска."),
                  QStringLiteral("labelQrNote")));
    layout->addStretch(1);
    frame->setButtons(actionRow({cancel, printButton}));
    // The fields got their text before any handler was connected, so the caption is filled here
    // for the first time.
    showStartBound();
    DialogTyping::install(*this, width_, printButton);
}

QLineEdit* LabelPrintDialog::addField(const QString& objectName, const QString& text) {
    auto* field = new QLineEdit(text);
    field->setObjectName(objectName);
    // Any field's change recomputes the caption, not only columns or rows.
    connect(field, &QLineEdit::textChanged, this, [this] { showStartBound(); });
    return field;
}

void LabelPrintDialog::showStartBound() {
    // Calls that come while the constructor is still creating the fields and the caption find null
    // pointers and do nothing.
    if (startLabel_ == nullptr || columns_ == nullptr || rows_ == nullptr) return;
    // Worked in long long: 3 columns and 4 rows show "(1–12)"; a column field reading "abc" counts
    // as 1.
    const long long places = static_cast<long long>(wholeOr1(columns_)) * wholeOr1(rows_);
    startLabel_->setText(QStringLiteral("Начать с позиции (1–") + wholeNumber(places) + QLatin1Char(')'));
}

LabelTemplate LabelPrintDialog::layout() const {
    LabelTemplate::Fields f;
    // Sizes and gaps go through numberFrom; columns, rows and start go through wholeOr1.
    f.widthMm = numberFrom(width_->text());
    f.heightMm = numberFrom(height_->text());
    f.columns = wholeOr1(columns_);
    f.rows = wholeOr1(rows_);
    f.gapXMm = numberFrom(gapX_->text());
    f.gapYMm = numberFrom(gapY_->text());
    f.marginMm = numberFrom(margin_->text());
    f.startPosition = wholeOr1(start_);
    // Copies are held to 1..100: "0" prints one copy of each product and "500" prints 100.
    f.copies = std::clamp(wholeOr1(copies_), 1, 100);
    f.showName = showName_->isChecked();
    f.showPrice = showPrice_->isChecked();
    f.showSku = showSku_->isChecked();
    f.showCode = showCode_->isChecked();
    return LabelTemplate(f);
}

void LabelPrintDialog::print() {
    const LabelTemplate layout = this->layout();
    // The checks read the built template, not the field texts, and throw a FormatException whose
    // message names the rule broken.
    if (layout.widthMm() < 20 || layout.heightMm() < 20) {
        throw FormatException("Размер этикетки должен быть не меньше 20×20 мм");
    }
    if (layout.columns() < 1 || layout.rows() < 1) throw FormatException("Укажите количество строк и столбцов");
    const auto pairs = layout.toSettings();
    // Saved before printing, so the template is kept even if printing then fails; printLabels gets
    // admin_.settings() as read after the save.
    admin_.saveLabelSettings(Settings(pairs.begin(), pairs.end()));
    labels_.printLabels(products_, admin_.settings(), layout);
    // Reached only when printLabels returns; a throw from it leaves the dialog open.
    accept();
}

}  // namespace kavro
