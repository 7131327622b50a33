/*
 * Builds the settings page: cards for shop requisites, the receipt printer, updates, e-mailed
 * reports and data, stacked in a centered scroll column under a page header. Settings arrive
 * through AdminViewModel, possibly after the page is built. Until they are loaded, a loading hint
 * shows, the save buttons are disabled and the e-mail card is not ready. fillFields runs once,
 * guarded by filled_, and keeps anything already typed. Every changed signal runs refresh, which
 * re-reads the path, the customer switch, the last backup, the store and the costing labels.
 * Printers are listed after the first frame and again from the reload button, and every button
 * handler runs through guarded.
 */
#include "ui/features/settings/settings_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/errors/format_exception.h"
#include "data/repositories/customers/customers_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/stores/stores_repository.h"
#include "data/services/printing/printing_service.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/platform/url_opener.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/centered_scroll_area.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/flow_layout.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/icon_button.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/core/widgets/titled_card.h"
#include "ui/features/settings/audit_log_dialog.h"
#include "ui/features/settings/costing_method_dialog.h"
#include "ui/features/settings/report_email_card.h"
#include "ui/features/settings/restore_backup_dialog.h"
#include "ui/features/settings/settings_parts.h"
#include "ui/features/settings/stores_dialog.h"
#include "ui/features/settings/update_card.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/update_view_model.h"

namespace kavro {

namespace {

// The bounds checked by savePrinterSettings; its error text spells out 40 and 120 itself, so the
// text and these bounds must change together.
constexpr double minimumWidthMm = 40;
constexpr double maximumWidthMm = 120;

// The fallback is used only when the key is absent; a key stored with an empty value returns the
// empty string.
std::string settingOr(const std::map<std::string, std::string>& settings, const char* key, const char* fallback) {
    const auto it = settings.find(key);
    return it == settings.end() ? std::string(fallback) : it->second;
}

QString qt(const std::string& text) { return QString::fromStdString(text); }

QLineEdit* field(const char* objectName) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    return edit;
}

}  // namespace

SettingsView::SettingsView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      registry_(registry),
      admin_(registry.get<AdminViewModel>()),
      repository_(registry.get<KavroRepository>()),
      session_(registry.get<SessionViewModel>()),
      printing_(registry.get<PrintingService>()),
      loading_(hintLabel(QStringLiteral("Загрузка настроек…"), QStringLiteral("settingsLoading"))),
      width_(field("receiptWidthField")),
      directPrint_(new QCheckBox(QStringLiteral("Печатать товарный чек сразу"))),
      printer_(new QComboBox),
      reloadPrinters_(new IconButton(QStringLiteral("reloadPrintersButton"), AppIcons::Kind::refresh,
                                     AppTheme::primary(), QStringLiteral("Обновить список принтеров"), 20)),
      email_(new ReportEmailCard(registry)),
      databasePath_(new QLabel),
      customers_(new QCheckBox(QStringLiteral("Работа с покупателями"))),
      lastBackup_(hintLabel(QString(), QStringLiteral("lastBackupText"))),
      store_(settingsButton(QString(), "storesButton", AppIcons::Kind::pointOfSale)),
      costing_(settingsButton(QString(), "costingButton", AppIcons::Kind::coins)) {
    setObjectName(QStringLiteral("settingsView"));

    auto* column = new QWidget;
    auto* cards = new QVBoxLayout(column);
    cards->setContentsMargins(0, 0, 0, 24);
    cards->setSpacing(16);
    // requisitesCard and printerCard create saveRequisites_ and savePrinter_, which the
    // constructor enables or disables further down, so both cards must be built first.
    cards->addWidget(requisitesCard());
    cards->addWidget(printerCard());
    cards->addWidget(new UpdateCard(registry.get<UpdateViewModel>(), registry.get<UrlOpener>()));
    cards->addWidget(email_);
    cards->addWidget(dataCard());
    cards->addStretch(1);
    auto* scroll = new CenteredScrollArea(column, columnWidth);
    scroll->setObjectName(QStringLiteral("settingsScroll"));

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 0);
    page->setSpacing(16);
    page->addWidget(new PageHeader(QStringLiteral("Настройки"), QStringLiteral("Реквизиты магазина, данные")));
    page->addWidget(loading_);
    page->addWidget(scroll, 1);

    // The start's read of the settings runs off the UI thread and may not have arrived yet.
    email_->setReady(false);
    // If the settings are already loaded, the fields are filled right away; otherwise the changed
    // handler below fills them on the first signal after loading.
    if (admin_.loaded()) fillFields();
    loading_->setVisible(!filled_);
    saveRequisites_->setEnabled(filled_);
    savePrinter_->setEnabled(filled_);
    // Filling happens at most once, while refresh runs on every change, so later changes never
    // overwrite the editable fields.
    connect(&admin_, &AdminViewModel::changed, this, [this] {
        guarded(this, [this] {
            if (!filled_ && admin_.loaded()) fillFields();
            refresh();
        });
    });
    refresh();
    // After the first frame, so that a slow print system does not hold the page back.
    QTimer::singleShot(0, this, [this] { guarded(this, [this] { loadPrinters(); }); });
}

QWidget* SettingsView::requisitesCard() {
    auto* card = new TitledCard(QStringLiteral("Реквизиты магазина"));
    card->setObjectName(QStringLiteral("requisitesCard"));
    // Each field is registered with its settings key in requisites_; fillFields reads these keys
    // and saveRequisites writes them back.
    const auto add = [this](const char* key, const char* name) {
        QLineEdit* edit = field(name);
        requisites_.emplace_back(key, edit);
        return edit;
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // INN and phone share row 2; every other field spans both columns.
    grid->addWidget(labelledField(QStringLiteral("Название магазина"), add("shop_name", "shopNameField")), 0, 0, 1, 2);
    grid->addWidget(labelledField(QStringLiteral("Юридическое наименование"), add("legal_name", "legalNameField")), 1,
                    0, 1, 2);
    grid->addWidget(labelledField(QStringLiteral("ИНН"), add("inn", "innField")), 2, 0);
    grid->addWidget(labelledField(QStringLiteral("Телефон"), add("phone", "phoneField")), 2, 1);
    grid->addWidget(labelledField(QStringLiteral("Адрес"), add("address", "addressField")), 3, 0, 1, 2);
    grid->addWidget(
        labelledField(QStringLiteral("Текст внизу товарного чека"), add("receipt_footer", "receiptFooterField")), 4, 0,
        1, 2);
    card->body()->addLayout(grid);
    card->body()->addSpacing(8);
    QLabel* note = hintLabel(
        QStringLiteral("Товарный чек — не является кассовым чеком. Программа не фискализирует продажи. Если "
                       "покупателю нужен кассовый чек, пробейте его своей кассой — «Kavro» ведёт товар, остатки, "
                       "деньги и отчёты."),
        QStringLiteral("fiscalNote"));
    note->setWordWrap(true);
    card->body()->addWidget(note);
    saveRequisites_ = settingsButton(QStringLiteral("Сохранить"), "saveRequisitesButton", AppIcons::Kind::save, true);
    connect(saveRequisites_, &QPushButton::clicked, this, [this] { guarded(this, [this] { saveRequisites(); }); });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(saveRequisites_);
    card->body()->addSpacing(8);
    card->body()->addLayout(row);
    return card;
}

QWidget* SettingsView::printerCard() {
    auto* card = new TitledCard(QStringLiteral("Принтер товарных чеков и этикеток"));
    card->setObjectName(QStringLiteral("printerCard"));
    addTitleIcon(*card, AppIcons::Kind::printer);
    card->titleRow()->addWidget(reloadPrinters_);
    connect(reloadPrinters_, &QToolButton::clicked, this, [this] { guarded(this, [this] { loadPrinters(); }); });

    printer_->setObjectName(QStringLiteral("printerField"));
    // activated fires only on a user choice, not on the programmatic rebuild in showPrinters.
    // printerChosen_ therefore marks a real pick, which fillFields then keeps; the first item
    // carries an empty URL, meaning the system print dialog.
    connect(printer_, &QComboBox::activated, this, [this](int index) {
        printerUrl_ = printer_->itemData(index).toString().toStdString();
        printerChosen_ = true;
    });
    auto* printerLabel = new QLabel(QStringLiteral("Подключённый принтер"));
    printerLabel->setProperty("muted", true);
    card->body()->addWidget(printerLabel);
    card->body()->addWidget(printer_);
    card->body()->addSpacing(10);
    // This is only a hint to input methods; the value is not validated here, and
    // savePrinterSettings checks the range.
    width_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    card->body()->addWidget(labelledField(QStringLiteral("Ширина ленты товарного чека, мм"), width_,
                                          QStringLiteral("Обычно 58 или 80. Формат уточняется у драйвера выбранного "
                                                         "принтера.")));
    card->body()->addSpacing(6);
    directPrint_->setObjectName(QStringLiteral("directPrintSwitch"));
    card->body()->addWidget(
        switchRow(directPrint_, QStringLiteral("Без окна предпросмотра, если выбранный принтер доступен")));
    savePrinter_ = settingsButton(QStringLiteral("Сохранить принтер"), "savePrinterButton", AppIcons::Kind::save, true);
    connect(savePrinter_, &QPushButton::clicked, this, [this] { guarded(this, [this] { savePrinterSettings(); }); });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(savePrinter_);
    card->body()->addLayout(row);
    return card;
}

QWidget* SettingsView::dataCard() {
    auto* card = new TitledCard(QStringLiteral("Данные и резервные копии"));
    card->setObjectName(QStringLiteral("dataCard"));
    databasePath_->setObjectName(QStringLiteral("databasePathText"));
    databasePath_->setTextFormat(Qt::PlainText);
    databasePath_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    databasePath_->setWordWrap(true);
    auto* copy = new IconButton(QStringLiteral("copyPathButton"), AppIcons::Kind::document, AppTheme::primary(),
                                QStringLiteral("Скопировать путь"), 20);
    connect(copy, &QToolButton::clicked, this, [this] { guarded(this, [this] { copyPath(); }); });
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(databasePath_, 1);
    pathRow->addWidget(copy);
    card->body()->addLayout(pathRow);

    customers_->setObjectName(QStringLiteral("customersSwitch"));
    connect(customers_, &QCheckBox::toggled, this,
            [this](bool on) { guarded(this, [this, on] { setCustomersEnabled(on); }); });
    card->body()->addWidget(
        switchRow(customers_, QStringLiteral("Продажа в долг, постоянные скидки, учёт дебиторской задолженности")));
    card->body()->addSpacing(6);
    card->body()->addWidget(divider());
    card->body()->addSpacing(6);
    card->body()->addWidget(lastBackup_);
    card->body()->addSpacing(6);

    QPushButton* backup =
        settingsButton(QStringLiteral("Создать резервную копию"), "createBackupButton", AppIcons::Kind::download);
    // The button is made filled afterwards, with its icon redrawn in onPrimary to match, as
    // settingsButton does for filled buttons.
    backup->setProperty("filled", true);
    backup->setIcon(AppIcons::icon(AppIcons::Kind::download, AppTheme::onPrimary()));
    QPushButton* restore = settingsButton(QStringLiteral("Восстановить"), "restoreButton", AppIcons::Kind::undo);
    QPushButton* audit = settingsButton(QStringLiteral("Журнал действий"), "auditLogButton", AppIcons::Kind::document);
    connect(backup, &QPushButton::clicked, this, [this] { guarded(this, [this] { createBackup(); }); });
    connect(restore, &QPushButton::clicked, this, [this] { guarded(this, [this] { openRestore(); }); });
    connect(audit, &QPushButton::clicked, this, [this] { guarded(this, [this] { openAuditLog(); }); });
    connect(store_, &QPushButton::clicked, this, [this] { guarded(this, [this] { openStores(); }); });
    connect(costing_, &QPushButton::clicked, this, [this] { guarded(this, [this] { openCosting(); }); });
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons);
    // The five actions go into a FlowLayout, which wraps them when the card is narrow.
    for (QPushButton* button : {backup, restore, audit, store_, costing_}) flow->addWidget(button);
    card->body()->addWidget(buttons);
    return card;
}

void SettingsView::fillFields() {
    const std::map<std::string, std::string>& settings = admin_.settings();
    // What was typed while the settings were on their way stays.
    for (const auto& [key, edit] : requisites_) {
        // QLineEdit::setText clears the modified flag, so only fields the user has edited keep
        // their text, and they keep it on this one fill.
        if (!edit->isModified()) edit->setText(qt(settingOr(settings, key.c_str(), "")));
    }
    // Kept with a point, shown with a comma.
    if (!width_->isModified())
        width_->setText(decimalText(numberFrom(qt(settingOr(settings, "receipt_width_mm", "80"))), 0, 1));
    directPrint_->setChecked(settingOr(settings, "receipt_direct_print", "0") == "1");
    // A printer the user picked in the combo before the settings arrived takes precedence over the
    // stored one.
    if (!printerChosen_) printerUrl_ = settingOr(settings, "printer_url", "");
    // The printers may not be listed yet; the combo then holds only the system-dialog item, and
    // loadPrinters selects printerUrl_ once the list arrives.
    showPrinters();
    email_->fill(settings);
    filled_ = true;
    loading_->setVisible(false);
    saveRequisites_->setEnabled(true);
    savePrinter_->setEnabled(true);
    email_->setReady(true);
}

void SettingsView::refresh() {
    databasePath_->setText(qt(admin_.databasePath()));
    {
        // The blocker keeps the toggled signal from calling setCustomersEnabled while the switch
        // only mirrors the stored value.
        const QSignalBlocker quiet(customers_);
        customers_->setChecked(repository_.customers().customersEnabled());
    }
    const std::optional<Instant> last = admin_.lastBackupAt();
    lastBackup_->setText(last ? QStringLiteral("Последняя копия: ") + dateTimeText(*last)
                              : QStringLiteral("Резервных копий ещё нет"));
    store_->setText(QStringLiteral("Точка: ") + qt(repository_.stores().currentStore().name()));
    costing_->setText(QStringLiteral("Себестоимость: ") + (admin_.costingMethod() == CostingMethod::fifo
                                                               ? QStringLiteral("ФИФО")
                                                               : QStringLiteral("средняя")));
    email_->refresh();
}

void SettingsView::loadPrinters() {
    // The timer and the reload button can both start a load; a call made while one runs returns at
    // once.
    if (printersLoading_) return;
    printersLoading_ = true;
    reloadPrinters_->setEnabled(false);
    // On failure the flag and the button are restored before rethrowing, so a failed load does not
    // leave reloading disabled.
    try {
        printers_ = printing_.listPrinters();
    } catch (...) {
        printersLoading_ = false;
        reloadPrinters_->setEnabled(true);
        throw;
    }
    printersLoading_ = false;
    reloadPrinters_->setEnabled(true);
    showPrinters();
}

void SettingsView::showPrinters() {
    // The blocker keeps the clear, add and select calls from emitting the combo's change signals
    // during the rebuild.
    const QSignalBlocker quiet(printer_);
    printer_->clear();
    printer_->addItem(QStringLiteral("Выбирать в системном окне печати"), QString());
    int chosen = 0;
    for (const PrinterRecord& record : printers_) {
        QString title = qt(record.name);
        if (record.isDefault) title += QStringLiteral(" · по умолчанию");
        printer_->addItem(title, qt(record.url));
        // The first item whose URL matches wins. For example, with items [system, A(url a), B(url
        // b)] and printerUrl_ b, chosen is 2. An empty or unlisted URL leaves index 0 showing but
        // leaves printerUrl_ unchanged.
        if (chosen == 0 && record.url == printerUrl_ && !printerUrl_.empty()) chosen = printer_->count() - 1;
    }
    printer_->setCurrentIndex(chosen);
}

void SettingsView::saveRequisites() {
    if (!filled_) return;
    std::map<std::string, std::string> pairs;
    // All six requisites are saved together, each trimmed; fields left empty are saved as empty
    // strings.
    for (const auto& [key, edit] : requisites_) pairs[key] = edit->text().trimmed().toStdString();
    admin_.saveSettings(pairs);
    showSuccess(this, QStringLiteral("Настройки сохранены"));
}

void SettingsView::savePrinterSettings() {
    if (!filled_) return;
    // For example, 30 or 150 is refused with an error and nothing is saved; 58 passes.
    const double width = numberFrom(width_->text());
    if (width < minimumWidthMm || width > maximumWidthMm) {
        showError(this, FormatException("Ширина чека должна быть от 40 до 120 мм"));
        return;
    }
    std::string name;
    // The printer name is looked up from the current list; it stays empty for the system-dialog
    // choice or for a URL that is not listed.
    for (const PrinterRecord& record : printers_) {
        if (record.url == printerUrl_) {
            name = record.name;
            break;
        }
    }
    admin_.saveSettings({{"printer_url", printerUrl_},
                         {"printer_name", name},
                         {"receipt_direct_print", directPrint_->isChecked() ? "1" : "0"},
                         {"receipt_width_mm", plainDecimal(width).toStdString()}});
    showSuccess(this, QStringLiteral("Настройки принтера сохранены"));
}

void SettingsView::copyPath() {
    QApplication::clipboard()->setText(qt(admin_.databasePath()));
    showSuccess(this, QStringLiteral("Путь скопирован"));
}

// If the change fails, the switch is set back to the other state without re-emitting and the error
// is rethrown; on success the view model is reloaded.
void SettingsView::setCustomersEnabled(bool on) {
    try {
        session_.setCustomersEnabled(on);
    } catch (...) {
        // The switch shows what is stored, not what was asked for.
        const QSignalBlocker quiet(customers_);
        customers_->setChecked(!on);
        throw;
    }
    admin_.load();
}

void SettingsView::createBackup() {
    // The returned path of the new backup is shown in the success message.
    const std::string path = admin_.createBackup();
    showSuccess(this, QStringLiteral("Резервная копия создана: ") + qt(path));
}

void SettingsView::openRestore() {
    // The callback shows the dialog's message, which restore sets before it accepts.
    kavro::openDialog(this, new RestoreBackupDialog(admin_, this),
                      [this](RestoreBackupDialog& dialog) { showSuccess(this, dialog.message()); });
}

void SettingsView::openAuditLog() {
    kavro::openDialog(this, new AuditLogDialog(registry_.get<BackgroundReads>(), this));
}

void SettingsView::openStores() { kavro::openDialog(this, new StoresDialog(repository_, admin_, this)); }

void SettingsView::openCosting() { kavro::openDialog(this, new CostingMethodDialog(admin_, this)); }

}  // namespace kavro
