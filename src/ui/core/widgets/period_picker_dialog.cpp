/*
 * Builds two Russian-language calendars that share one range, from earliest() to the latest day
 * offered. The last calendar's minimum follows the first's selection, so the period never runs
 * backwards. first() and last() read both selections back.
 */
#include "ui/core/widgets/period_picker_dialog.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_buttons.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

PeriodPickerDialog::PeriodPickerDialog(QDate first, QDate last, QWidget* parent, QDate latest)
    : QDialog(parent), first_(new QCalendarWidget), last_(new QCalendarWidget) {
    setObjectName(QStringLiteral("periodPickerDialog"));
    setWindowTitle(QStringLiteral("Период"));
    // The one place where the toolkit's own texts (month and day names) are Russian.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    setLocale(russian);
    // An invalid `latest`, the default, offers up to tomorrow.
    const QDate lastOffered = latest.isValid() ? latest : QDate::currentDate().addDays(1);
    first_->setObjectName(QStringLiteral("periodFirst"));
    last_->setObjectName(QStringLiteral("periodLast"));
    for (QCalendarWidget* calendar : {first_, last_}) {
        calendar->setLocale(russian);
        calendar->setFirstDayOfWeek(Qt::Monday);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setDateRange(earliest(), lastOffered);
        AppTheme::dressCalendar(*calendar);
    }
    // A given date outside the range is pulled to its nearer end. Example: a first day of 1 May
    // 2019 opens at 1 January 2020.
    first_->setSelectedDate(std::clamp(first, earliest(), lastOffered));
    // The minimum is set before the last day is selected, so the clamp and the calendar agree.
    // Example: first 10 March, last 1 March opens with the last day on 10 March.
    last_->setMinimumDate(first_->selectedDate());
    last_->setSelectedDate(std::clamp(last, first_->selectedDate(), lastOffered));
    // The last day never comes before the first.
    connect(first_, &QCalendarWidget::selectionChanged, this,
            [this] { last_->setMinimumDate(first_->selectedDate()); });

    auto* calendars = new QGridLayout;
    calendars->addWidget(plainLabel(QStringLiteral("С")), 0, 0);
    calendars->addWidget(plainLabel(QStringLiteral("По")), 0, 1);
    calendars->addWidget(first_, 1, 0);
    calendars->addWidget(last_, 1, 1);

    auto* buttons =
        new DialogButtons(*this, QStringLiteral("Отмена"), "periodCancel", QStringLiteral("Выбрать"), "periodApply");

    auto* frame = new DialogFrame(*this, 640);
    frame->body()->addLayout(calendars);
    // A choice for the field that opened it: Escape keeps the field's value, which loses nothing.
    frame->setAsksBeforeClosing(false);
    frame->setButtons(buttons);
}

// When a later first day passes the last, the calendar's new minimum moves the last day up with
// it, so first() is never after last().
QDate PeriodPickerDialog::first() const { return first_->selectedDate(); }

QDate PeriodPickerDialog::last() const { return last_->selectedDate(); }

}  // namespace kavro
