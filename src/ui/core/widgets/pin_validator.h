#pragma once

#include <QValidator>

namespace kavro {

// Lets only digits into the PIN field, at most six: other characters are dropped and longer
// input is cut, whether typed or pasted.
class PinValidator : public QValidator {
    Q_OBJECT
public:
    static constexpr int maxDigits = 6;

    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

}  // namespace kavro
