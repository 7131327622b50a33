/*
 * Shows the prefix and the chosen day in one label, with a button beside them. The button opens a
 * date picker through openDialog. A newly picked day is stored as its midnight, shown in the label
 * and announced by chosenChanged.
 */
#include "ui/core/widgets/date_choice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/time/app_clock.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/date_picker_dialog.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/guarded.h"

namespace kavro {

DateChoice::DateChoice(const QString& prefix, Instant chosen, QWidget* parent)
    : QWidget(parent), prefix_(prefix), chosen_(chosen), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("dateChoice"));
    text_->setObjectName(QStringLiteral("dateChoiceText"));
    auto* change = new QPushButton(QStringLiteral("Изменить"), this);
    change->setObjectName(QStringLiteral("dateChoiceButton"));
    // The button is not an auto-default, so pressing Enter in the dialog that holds this row does
    // not open the picker.
    change->setAutoDefault(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(text_);
    row->addWidget(change);
    row->addStretch(1);
    // The click runs pick through guarded, with this widget as its context.
    connect(change, &QPushButton::clicked, this, [this] { guarded(this, [this] { pick(); }); });
    showChosen();
}

void DateChoice::showChosen() { text_->setText(prefix_ + dateText(chosen_)); }

void DateChoice::pick() {
    const QDate today = calendarDate(AppClock().now());
    // The picker opens on the chosen day and offers days from 1 January 2020 up to today by the
    // app clock. A chosen day outside that range is clamped by the picker.
    openDialog(this, new DatePickerDialog(calendarDate(chosen_), QDate(2020, 1, 1), today, this),
               [this](DatePickerDialog& picker) {
                   const Instant day = midnightOf(picker.date());
                   // Picking the day that is already chosen changes nothing and emits no signal.
                   if (day == chosen_) return;
                   chosen_ = day;
                   showChosen();
                   emit chosenChanged();
               });
}

}  // namespace kavro
