#include "ui/features/settings/time_picker_dialog.h"

#include <QTimeEdit>
#include <QVBoxLayout>

#include "ui/core/widgets/dialog_buttons.h"
#include "ui/core/widgets/heading_label.h"

namespace kavro {

TimePickerDialog::TimePickerDialog(int hour, int minute, QWidget* parent) : QDialog(parent), time_(new QTimeEdit) {
    setObjectName(QStringLiteral("timePickerDialog"));
    setWindowTitle(QStringLiteral("Время отправки"));
    time_->setObjectName(QStringLiteral("timeField"));
    time_->setDisplayFormat(QStringLiteral("HH:mm"));
    time_->setTime(QTime(hour, minute));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(14);
    layout->addWidget(new HeadingLabel(QStringLiteral("Время отправки"), 1.2));
    layout->addWidget(time_);
    layout->addLayout(
        new DialogButtons(*this, QStringLiteral("Отмена"), "timeCancel", QStringLiteral("Выбрать"), "timeAccept"));
    resize(300, sizeHint().height());
}

int TimePickerDialog::hour() const { return time_->time().hour(); }

int TimePickerDialog::minute() const { return time_->time().minute(); }

}  // namespace kavro
