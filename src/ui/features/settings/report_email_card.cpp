/*
 * Settings card for the scheduled e-mail report. It holds an on switch, recipients, frequency,
 * send times shown as removable chips, and section checkboxes in a three-column grid. fill copies
 * stored settings into the controls, into times_ and into sections_. showTimes and showSections
 * redraw the chips from those members after every edit. refresh shows the last sending, the last
 * error and the server chip from AdminViewModel, and setReady enables the two buttons. Both
 * buttons build the settings through reportSettings, which throws FormatException on bad input.
 * sendTestReport also asks ReportDeliveryService to send yesterday's report and reports the answer
 * when it arrives.
 */
#include "ui/features/settings/report_email_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "data/services/delivery/report_delivery_service.h"
#include "domain/models/report_section_value.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/flow_layout.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/settings/settings_parts.h"
#include "ui/features/settings/time_picker_dialog.h"
#include "ui/view_models/admin_view_model.h"

namespace kavro {

namespace {

// One day of 86400 units, subtracted from now to reach the previous day.
constexpr Instant kDay = 86400;

// Stored value and shown title for each frequency. The stored value is kept as the combo item's
// data.
const char* const frequencies[][2] = {
    {"daily", "Каждый день"}, {"weekly", "Каждый понедельник"}, {"monthly", "Первого числа"}};

// Zero-padded hours and minutes, e.g. {9, 5} gives "09:05". The same text names the time chips and
// is what gets stored.
QString timeText(SendTime time) {
    return QStringLiteral("%1:%2").arg(time.hour, 2, 10, QLatin1Char('0')).arg(time.minute, 2, 10, QLatin1Char('0'));
}

// Compares minutes since midnight: 09:30 is 570 and 14:00 is 840, so 09:30 sorts first.
bool earlier(SendTime a, SendTime b) { return a.hour * 60 + a.minute < b.hour * 60 + b.minute; }

// Returns null for a missing key, so callers can tell an absent setting from an empty one.
const std::string* stored(const std::map<std::string, std::string>& settings, const char* key) {
    const auto it = settings.find(key);
    return it == settings.end() ? nullptr : &it->second;
}

// Uses the view's size rather than a terminating zero, because a string_view need not end in one.
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

ReportEmailCard::ReportEmailCard(ServiceRegistry& registry, QWidget* parent)
    : TitledCard(QStringLiteral("Отчёты по электронной почте"), parent),
      admin_(registry.get<AdminViewModel>()),
      delivery_(registry.get<ReportDeliveryService>()),
      serverChip_(chip(QStringLiteral("Сервер подключён"), AppIcons::Kind::check, QStringLiteral("serverChip"))),
      enabled_(new QCheckBox(QStringLiteral("Автоматическая отправка"))),
      recipients_(new QLineEdit),
      frequency_(new QComboBox),
      addTime_(settingsButton(QStringLiteral("Добавить"), "addReportTimeButton", AppIcons::Kind::plus)),
      timeChips_(new QWidget),
      timeFlow_(nullptr),
      lastSent_(hintLabel(QString(), QStringLiteral("lastSentText"))),
      lastError_(new QLabel),
      sections_(ReportSectionValue::all()) {
    setObjectName(QStringLiteral("reportEmailCard"));
    addTitleIcon(*this, AppIcons::Kind::send);
    titleRow()->addWidget(serverChip_);

    addNote(QStringLiteral("Компьютер хранит базу локально и отправляет на сервер только готовый итог отчёта."));
    enabled_->setObjectName(QStringLiteral("reportEnabledSwitch"));
    body()->addWidget(
        switchRow(enabled_, QStringLiteral("Пропущенный отчёт будет отправлен при следующем запуске программы")));

    recipients_->setObjectName(QStringLiteral("recipientsField"));
    recipients_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    recipients_->setPlaceholderText(QStringLiteral("owner@shop.ru, buh@shop.ru"));
    body()->addWidget(labelledField(QStringLiteral("Получатели"), recipients_,
                                    QStringLiteral("До 5 адресов через запятую или пробел")));
    body()->addSpacing(8);

    frequency_->setObjectName(QStringLiteral("frequencyField"));
    for (const auto& [value, title] : frequencies)
        frequency_->addItem(QString::fromUtf8(title), QString::fromUtf8(value));
    auto* frequencyLabel = new QLabel(QStringLiteral("Периодичность"));
    frequencyLabel->setProperty("muted", true);
    body()->addWidget(frequencyLabel);
    body()->addWidget(frequency_);
    body()->addSpacing(8);

    auto* timesRow = new QHBoxLayout;
    timesRow->addWidget(new QLabel(QStringLiteral("Время отправки")));
    timesRow->addStretch(1);
    timesRow->addWidget(addTime_);
    connect(addTime_, &QPushButton::clicked, this, [this] { guarded(this, [this] { pickTime(); }); });
    body()->addLayout(timesRow);
    timeChips_->setObjectName(QStringLiteral("reportTimes"));
    timeFlow_ = new FlowLayout(timeChips_);
    body()->addWidget(timeChips_);
    body()->addSpacing(8);

    body()->addWidget(new QLabel(QStringLiteral("Что включать в автоматический отчёт")));
    auto* sectionBox = new QWidget;
    // Three across, so that the nine chips keep their places at any width of the column.
    auto* sectionGrid = new QGridLayout(sectionBox);
    sectionGrid->setContentsMargins(0, 4, 0, 0);
    sectionGrid->setSpacing(8);
    for (ReportSection section : ReportSectionValue::all()) {
        auto* button = new QCheckBox(qt(ReportSectionValue::title(section)));
        button->setObjectName(QStringLiteral("sectionChip_") + qt(ReportSectionValue::name(section)));
        // A checked box adds its section once. An unchecked box removes it only while more than
        // one section remains. showSections then re-checks every box from sections_, so unchecking
        // the last section ticks it again.
        connect(button, &QCheckBox::clicked, this, [this, section](bool on) {
            const auto at = std::find(sections_.begin(), sections_.end(), section);
            if (on && at == sections_.end()) sections_.push_back(section);
            // The last chosen section stays: a report of nothing is no report.
            if (!on && at != sections_.end() && sections_.size() > 1) sections_.erase(at);
            showSections();
        });
        const int index = static_cast<int>(sectionChips_.size());
        sectionChips_.append(button);
        // Index 4, for example, lands in row 1, column 1.
        sectionGrid->addWidget(button, index / 3, index % 3);
    }
    body()->addWidget(sectionBox);
    body()->addSpacing(8);

    body()->addWidget(lastSent_);
    lastError_->setObjectName(QStringLiteral("lastErrorText"));
    // The text comes from a server: never read as markup.
    lastError_->setTextFormat(Qt::PlainText);
    lastError_->setWordWrap(true);
    AppTheme::setRole(*lastError_, "tone", QStringLiteral("error"));
    body()->addWidget(lastError_);

    save_ = settingsButton(QStringLiteral("Сохранить расписание"), "saveScheduleButton", AppIcons::Kind::save, true);
    send_ = settingsButton(QStringLiteral("Отправить отчёт за вчера"), "sendTestReportButton", AppIcons::Kind::send);
    connect(save_, &QPushButton::clicked, this, [this] { guarded(this, [this] { saveSchedule(); }); });
    connect(send_, &QPushButton::clicked, this, [this] { guarded(this, [this] { sendTestReport(); }); });
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(buttons);
    flow->addWidget(save_);
    flow->addWidget(send_);
    body()->addSpacing(8);
    body()->addWidget(buttons);
    // Draws the chips from the members' initial values until fill supplies the stored ones.
    showTimes();
    showSections();
}

void ReportEmailCard::fill(const std::map<std::string, std::string>& settings) {
    // The switch is on only when the key exists and holds exactly "1". A missing key or any other
    // value turns it off.
    enabled_->setChecked(stored(settings, "report_email_enabled") && *stored(settings, "report_email_enabled") == "1");
    if (const std::string* recipients = stored(settings, "report_email_recipients");
        recipients != nullptr && !recipients_->isModified()) {
        recipients_->setText(QString::fromStdString(*recipients));
    }
    const std::string* frequency = stored(settings, "report_email_frequency");
    const int index = frequency ? frequency_->findData(QString::fromStdString(*frequency)) : -1;
    // A missing or unknown frequency gives -1 from findData, and max turns that into 0, the first
    // entry.
    frequency_->setCurrentIndex(std::max(index, 0));

    const std::string* times = stored(settings, "report_email_times");
    // Without "report_email_times" the single-time key is read instead. With neither key present,
    // "09:00" is parsed.
    if (times == nullptr) times = stored(settings, "report_email_time");
    try {
        std::vector<SendTime> parsed = ReportSchedule::parseTimes(times ? *times : std::string("09:00"));
        // An empty parse result leaves the current times_ in place.
        if (!parsed.empty()) times_ = std::move(parsed);
    } catch (const FormatException&) {
        // A stored text the schedule cannot read keeps the initial time; saving replaces it.
    }
    const std::string* sections = stored(settings, "report_email_sections");
    // Without a stored value, the sections are parsed from the text "all".
    sections_ = ReportSectionValue::parse(sections ? *sections : std::string("all"));
    showTimes();
    showSections();
}

void ReportEmailCard::setReady(bool ready) {
    // ready_ is checked again inside saveSchedule and sendTestReport, not only through the
    // disabled buttons.
    ready_ = ready;
    save_->setEnabled(ready);
    send_->setEnabled(ready);
}

void ReportEmailCard::refresh() {
    const std::map<std::string, std::string>& settings = admin_.settings();
    const std::string* sent = stored(settings, "report_email_last_sent_at");
    // Each label is hidden when its key is missing or empty. Its text is still set either way.
    lastSent_->setVisible(sent && !sent->empty());
    lastSent_->setText(sent ? QStringLiteral("Последняя отправка: ") + QString::fromStdString(*sent) : QString());
    const std::string* error = stored(settings, "report_email_last_error");
    lastError_->setVisible(error && !error->empty());
    lastError_->setText(error ? QStringLiteral("Ошибка: ") + QString::fromStdString(*error) : QString());
    serverChip_->setVisible(admin_.reportServiceReady());
}

void ReportEmailCard::addTime(SendTime time) {
    // The limit is checked before duplicates, so a full list throws even when the time given is
    // already present.
    if (times_.size() >= ReportSchedule::maxTimes) {
        throw FormatException("Можно указать не больше 6 отправок в день");
    }
    if (std::find(times_.begin(), times_.end(), time) != times_.end()) return;
    times_.push_back(time);
    // Keeping the list sorted makes back() the latest time for pickTime and first() the earliest
    // one for the stored single time.
    std::sort(times_.begin(), times_.end(), earlier);
    showTimes();
}

void ReportEmailCard::pickTime() {
    // The picker opens at the latest time so far, or at 09:00 when there is none.
    const SendTime start = times_.empty() ? SendTime{9, 0} : times_.back();
    openDialog(this, new TimePickerDialog(start.hour, start.minute, this), [this](TimePickerDialog& dialog) {
        addTime({dialog.hour(), dialog.minute()});
    });
}

void ReportEmailCard::showTimes() {
    // takeAt(0) until it returns null empties the flow layout. The layout items are deleted at
    // once, while the widgets are only hidden and scheduled for deletion.
    while (QLayoutItem* item = timeFlow_->takeAt(0)) {
        // A chip's cross may be the sender of the call that brought us here.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const SendTime time : times_) {
        auto* chipFrame = new QFrame;
        chipFrame->setObjectName(QStringLiteral("timeChip_") + timeText(time));
        chipFrame->setProperty("card", true);
        auto* row = new QHBoxLayout(chipFrame);
        row->setContentsMargins(10, 2, 4, 2);
        row->setSpacing(4);
        auto* mark = new QLabel;
        mark->setPixmap(AppIcons::icon(AppIcons::Kind::calendar, AppTheme::onSurfaceVariant()).pixmap(16, 16));
        row->addWidget(mark);
        row->addWidget(new QLabel(timeText(time)));
        // The remove cross appears only while more than one time exists, so the chips can never
        // remove the last time. A lone chip gets 6 px of spacing instead of the cross.
        if (times_.size() > 1) {
            auto* remove = new QToolButton;
            remove->setObjectName(QStringLiteral("removeTime"));
            remove->setAutoRaise(true);
            remove->setIcon(AppIcons::icon(AppIcons::Kind::close, AppTheme::onSurfaceVariant()));
            remove->setToolTip(QStringLiteral("Удалить"));
            connect(remove, &QToolButton::clicked, this, [this, time] {
                // The cross removes its time by value, using the copy captured in the lambda.
                times_.erase(std::remove(times_.begin(), times_.end(), time), times_.end());
                showTimes();
            });
            row->addWidget(remove);
        } else {
            row->addSpacing(6);
        }
        timeFlow_->addWidget(chipFrame);
    }
    // Adding is disabled once the list holds ReportSchedule::maxTimes entries.
    addTime_->setEnabled(times_.size() < ReportSchedule::maxTimes);
}

void ReportEmailCard::showSections() {
    // Index i matches ReportSectionValue::all()[i] because the constructor added the chips in that
    // order.
    for (int i = 0; i < sectionChips_.size(); ++i) {
        const ReportSection section = ReportSectionValue::all()[static_cast<std::size_t>(i)];
        sectionChips_[i]->setChecked(std::find(sections_.begin(), sections_.end(), section) != sections_.end());
    }
}

std::map<std::string, std::string> ReportEmailCard::reportSettings() const {
    const std::string recipients = recipients_->text().trimmed().toStdString();
    // The result is unused. An exception thrown here stops the save before any setting is built.
    ReportSchedule::parseRecipients(recipients);
    // An empty recipients field is allowed only while automatic sending is off.
    if (enabled_->isChecked() && recipients.empty()) throw FormatException("Укажите электронную почту получателя");
    if (times_.empty()) throw FormatException("Добавьте хотя бы одно время отправки");
    if (sections_.empty()) throw FormatException("Выберите хотя бы один раздел отчёта");
    QStringList times;
    for (const SendTime time : times_) times << timeText(time);
    // Sections are stored in the order of ReportSectionValue::all(), not in the order they were
    // clicked.
    ReportSectionSet ordered;
    for (ReportSection section : ReportSectionValue::all()) {
        if (std::find(sections_.begin(), sections_.end(), section) != sections_.end()) ordered.push_back(section);
    }
    // The times are joined with commas, e.g. "09:00,18:30". "report_email_time" gets the earliest
    // one, which is the key fill falls back to.
    return {{"report_email_enabled", enabled_->isChecked() ? "1" : "0"},
            {"report_email_recipients", recipients},
            {"report_email_frequency", frequency_->currentData().toString().toStdString()},
            {"report_email_times", times.join(QLatin1Char(',')).toStdString()},
            {"report_email_time", times.first().toStdString()},
            {"report_email_sections", ReportSectionValue::encode(ordered)}};
}

void ReportEmailCard::saveSchedule() {
    if (!ready_) return;
    // Any exception from reportSettings leaves this function before the save, so the success
    // message is not shown.
    admin_.saveSettings(reportSettings());
    showSuccess(this, QStringLiteral("Расписание отчётов сохранено"));
}

void ReportEmailCard::sendTestReport() {
    if (!ready_) return;
    const std::map<std::string, std::string> schedule = reportSettings();
    // The schedule is saved before sending, even with automatic sending switched off. An
    // empty-recipients error below therefore comes after the save.
    admin_.saveSettings(schedule);
    // Nobody to send to is the user's slip, said here; the delivery would record it as a failed
    // sending and the card would go on showing it in red although nothing was ever sent.
    if (schedule.at("report_email_recipients").empty()) throw FormatException("Укажите электронную почту получателя");
    const AppClock clock;
    // The start of the previous day, passed to sendNow as both ends of the period.
    const Instant yesterday = clock.startOfDay(clock.now() - kDay);
    // The QPointer becomes null if the card is destroyed before the delivery calls back.
    QPointer<ReportEmailCard> card(this);
    delivery_.sendNow(yesterday, yesterday, sections_, [card](std::exception_ptr error) {
        // The answer comes later; the page may have been left meanwhile.
        if (!card || !card->isVisible()) return;
        // guarded reports a rethrown delivery error. On success, the admin view model is reloaded
        // before the success message is shown.
        guarded(card, [&] {
            if (error) std::rethrow_exception(error);
            card->admin_.load();
            showSuccess(card, QStringLiteral("Пробный отчёт отправлен"));
        });
    });
}

}  // namespace kavro
