#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace kavro {

// The line under a field that names the slip in its value ("Введите сумму числом"), in small print
// of the error colour, hidden until it is given a message. It goes as soon as the user changes the
// field, by typing or by a choice: it was about the value as it was.
QLabel* fieldError(QWidget& field, const QString& objectName);
// Shows `message` in the line under its field, or hides the line when `message` is empty.
void showFieldError(QLabel& line, const QString& message);

}  // namespace kavro
