/*
 * A dialog holding a Russian-locale calendar limited to a date range, with cancel and apply
 * buttons from DialogButtons. date reads the calendar's current selection.
 */
#include "ui/core/widgets/date_picker_dialog.h"

#include <QCalendarWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_buttons.h"
#include "ui/core/widgets/dialog_frame.h"

namespace kavro {

DatePickerDialog::DatePickerDialog(QDate chosen, QDate earliest, QDate latest, QWidget* parent)
    : QDialog(parent), calendar_(new QCalendarWidget) {
    setObjectName(QStringLiteral("datePickerDialog"));
    setWindowTitle(QStringLiteral("Дата"));
    // Both the dialog and the calendar take the Russian locale, so the month and day names follow
    // it whatever the system locale is.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    setLocale(russian);
    calendar_->setObjectName(QStringLiteral("dateCalendar"));
    calendar_->setLocale(russian);
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    AppTheme::dressCalendar(*calendar_);
    // The range is set before the selection. std::clamp moves a chosen day outside the range to
    // the nearer end, so 2019-06-01 with a range starting 2020-01-01 selects 2020-01-01.
    // std::clamp requires earliest to be no later than latest.
    calendar_->setDateRange(earliest, latest);
    calendar_->setSelectedDate(std::clamp(chosen, earliest, latest));

    auto* frame = new DialogFrame(*this, 360);
    frame->body()->addWidget(calendar_);
    // A choice for the field that opened it: Escape keeps the field's value, which loses nothing.
    frame->setAsksBeforeClosing(false);
    frame->setButtons(
        new DialogButtons(*this, QStringLiteral("Отмена"), "dateCancel", QStringLiteral("Выбрать"), "dateApply"));
}

QDate DatePickerDialog::date() const { return calendar_->selectedDate(); }

}  // namespace kavro
