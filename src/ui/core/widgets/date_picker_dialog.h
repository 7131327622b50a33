#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

namespace kavro {

// Picks one day on a calendar in Russian, between the first and the last day offered.
class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    DatePickerDialog(QDate chosen, QDate earliest, QDate latest, QWidget* parent = nullptr);

    QDate date() const;

private:
    QCalendarWidget* calendar_;
};

}  // namespace kavro
