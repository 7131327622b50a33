#pragma once

#include <QValidator>

class QLineEdit;

namespace kavro {

// Lets only digits into the PIN field, at most six: other characters are dropped and longer
// input is cut, whether typed or pasted.
class PinValidator : public QValidator {
    Q_OBJECT
public:
    static constexpr int maxDigits = 6;

    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;

    // Makes the line a PIN field: this validator, each digit shown as "•", and a keyboard of
    // digits that neither predicts nor keeps what is typed.
    static void install(QLineEdit& field);
};

}  // namespace kavro
