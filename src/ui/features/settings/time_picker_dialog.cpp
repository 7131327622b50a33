/*
 * A small dialog with one HH:mm time field that starts at the given hour and minute. After it
 * closes, the caller reads hour() and minute() back from the field.
 */
#include "ui/features/settings/time_picker_dialog.h"

#include <QTimeEdit>
#include <QVBoxLayout>

#include "ui/core/widgets/dialog_buttons.h"
#include "ui/core/widgets/dialog_frame.h"

namespace kavro {

TimePickerDialog::TimePickerDialog(int hour, int minute, QWidget* parent) : QDialog(parent), time_(new QTimeEdit) {
    setObjectName(QStringLiteral("timePickerDialog"));
    setWindowTitle(QStringLiteral("Время отправки"));
    time_->setObjectName(QStringLiteral("timeField"));
    time_->setDisplayFormat(QStringLiteral("HH:mm"));
    // An hour from 0 to 23 and a minute from 0 to 59 give a valid QTime. For example, 9 and 5 show
    // as "09:05".
    time_->setTime(QTime(hour, minute));
    auto* frame = new DialogFrame(*this, 300);
    frame->setTitle(QStringLiteral("Время отправки"));
    frame->body()->addWidget(time_);
    // A choice for the field that opened it: Escape keeps the field's value, which loses nothing.
    frame->setAsksBeforeClosing(false);
    frame->setButtons(
        new DialogButtons(*this, QStringLiteral("Отмена"), "timeCancel", QStringLiteral("Выбрать"), "timeAccept"));
}

// Reads the field whether the dialog was accepted or cancelled; the caller decides by the dialog's
// result.
int TimePickerDialog::hour() const { return time_->time().hour(); }

int TimePickerDialog::minute() const { return time_->time().minute(); }

}  // namespace kavro
