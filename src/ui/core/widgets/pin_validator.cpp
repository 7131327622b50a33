/*
 * Filters PIN input down to at most maxDigits digits and keeps the cursor after the digits it
 * followed; install() makes a line edit a masked, digit-only field.
 */
#include "ui/core/widgets/pin_validator.h"

#include <QLineEdit>

namespace kavro {

QValidator::State PinValidator::validate(QString& input, int& position) const {
    QString digits;
    int newPosition = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c < u'0' || c > u'9' || digits.size() >= maxDigits) continue;
        digits.append(c);
        // Counts the digits kept before the old cursor. For example, "1a2" with the cursor at 3
        // keeps "12" and puts the cursor at 2.
        if (i < position) newPosition = static_cast<int>(digits.size());
    }
    input = digits;
    position = newPosition;
    // The input has already been cut down, so it always passes.
    return Acceptable;
}

void PinValidator::install(QLineEdit& field) {
    field.setEchoMode(QLineEdit::Password);
    field.setValidator(new PinValidator(&field));
    field.setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
}

}  // namespace kavro
