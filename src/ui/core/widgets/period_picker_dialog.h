#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

namespace kavro {

// Picks the first and the last day of a period on two calendars, in Russian, from 1 January 2020
// to the latest day offered (tomorrow unless given).
class PeriodPickerDialog : public QDialog {
    Q_OBJECT
public:
    PeriodPickerDialog(QDate first, QDate last, QWidget* parent = nullptr, QDate latest = {});

    QDate first() const;
    QDate last() const;
    static QDate earliest() { return QDate(2020, 1, 1); }

private:
    QCalendarWidget* first_;
    QCalendarWidget* last_;
};

}  // namespace kavro
