#include "ui/core/widgets/field_error.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <stdexcept>

#include "ui/core/widgets/text_labels.h"

namespace kavro {

QLabel* fieldError(QWidget& field, const QString& objectName) {
    QLabel* line = errorHint({}, objectName);
    line->hide();
    // Only what the user does: the dialog filling the field in itself leaves the message standing.
    const auto drop = [line] { showFieldError(*line, {}); };
    if (auto* edit = qobject_cast<QLineEdit*>(&field)) {
        QObject::connect(edit, &QLineEdit::textEdited, line, drop);
    } else if (auto* box = qobject_cast<QComboBox*>(&field)) {
        QObject::connect(box, &QComboBox::activated, line, drop);
    } else {
        throw std::invalid_argument("a field's error line needs a line edit or a combo box");
    }
    return line;
}

void showFieldError(QLabel& line, const QString& message) {
    line.setText(message);
    line.setVisible(!message.isEmpty());
}

}  // namespace kavro
