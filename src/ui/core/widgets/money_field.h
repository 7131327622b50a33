#pragma once

#include <QWidget>
#include <optional>

#include "core/money/money.h"

class QLabel;
class QLineEdit;

namespace kavro {

// A one-line field for an amount of money with its refusal under it: text that does not read as
// an amount is named there and never taken for zero or for any other sum.
class MoneyField : public QWidget {
    Q_OBJECT
public:
    // The edit is named `objectName`, its refusal line `objectName` + "Error".
    explicit MoneyField(const QString& objectName, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    // The typed amount (zero for an empty field), or none after showing the refusal under the field.
    std::optional<Money> value();

private:
    QLineEdit* edit_;
    QLabel* error_;
};

}  // namespace kavro
