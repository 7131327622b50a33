#pragma once

#include <QWidget>

#include "core/time/period.h"

class QLabel;

namespace kavro {

// A dialog's row "<prefix>dd.MM.yyyy" with the text button "Изменить", which picks another day
// (its local midnight) from 1 January 2020 to today.
class DateChoice : public QWidget {
    Q_OBJECT
public:
    DateChoice(const QString& prefix, Instant chosen, QWidget* parent = nullptr);

    Instant chosen() const { return chosen_; }

signals:
    // Another day was picked.
    void chosenChanged();

private:
    void pick();
    void showChosen();

    QString prefix_;
    Instant chosen_;
    QLabel* text_;
};

}  // namespace kavro
