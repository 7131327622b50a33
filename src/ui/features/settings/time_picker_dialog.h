#pragma once

#include <QDialog>

class QTimeEdit;

namespace kavro {

// Asks for a time of day, hour and minute.
class TimePickerDialog : public QDialog {
    Q_OBJECT
public:
    TimePickerDialog(int hour, int minute, QWidget* parent = nullptr);

    int hour() const;
    int minute() const;

private:
    QTimeEdit* time_;
};

}  // namespace kavro
