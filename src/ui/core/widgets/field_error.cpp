#include "ui/core/widgets/field_error.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <stdexcept>

#include "ui/core/widgets/text_labels.h"
#include "ui/core/widgets/user_edits.h"

namespace kavro {

QLabel* fieldError(QWidget& field, const QString& objectName) {
    if (qobject_cast<QLineEdit*>(&field) == nullptr && qobject_cast<QComboBox*>(&field) == nullptr)
        throw std::invalid_argument("a field's error line needs a line edit or a combo box");
    QLabel* line = errorHint({}, objectName);
    line->hide();
    // Only what the user does: the dialog filling the field in itself leaves the message standing.
    onUserEdit(field, line, [line] { showFieldError(*line, {}); });
    return line;
}

void showFieldError(QLabel& line, const QString& message) {
    line.setText(message);
    line.setVisible(!message.isEmpty());
}

}  // namespace kavro
