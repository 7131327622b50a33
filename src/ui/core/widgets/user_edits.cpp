/*
 * Connects a callback to the signal each kind of field emits only on user action: textEdited
 * rather than textChanged, and activated rather than currentIndexChanged. onUserEdits applies the
 * same to every field of one dialog.
 */
#include "ui/core/widgets/user_edits.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include "ui/core/widgets/date_choice.h"

namespace kavro {

QMetaObject::Connection onUserEdit(QWidget& field, const QObject* context, const std::function<void()>& onEdit) {
    if (auto* edit = qobject_cast<QLineEdit*>(&field))
        return QObject::connect(edit, &QLineEdit::textEdited, context, onEdit);
    if (auto* box = qobject_cast<QComboBox*>(&field))
        return QObject::connect(box, &QComboBox::activated, context, onEdit);
    // Check boxes and the segments of a selector.
    if (auto* button = qobject_cast<QAbstractButton*>(&field); button != nullptr && button->isCheckable())
        return QObject::connect(button, &QAbstractButton::clicked, context, onEdit);
    if (auto* date = qobject_cast<DateChoice*>(&field))
        return QObject::connect(date, &DateChoice::chosenChanged, context, onEdit);
    // Any other widget gets a default connection, which is invalid and converts to false.
    return {};
}

std::vector<QMetaObject::Connection> onUserEdits(QDialog& dialog, const QObject* context,
                                                 const std::function<void(QWidget& field)>& onEdit) {
    std::vector<QMetaObject::Connection> connections;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        // Skips the widgets of dialogs opened over this one, whose window() is that dialog and not
        // this one.
        if (widget->window() != &dialog) continue;
        // The captured widget pointer tells the shared callback which field changed; only valid
        // connections are kept.
        if (QMetaObject::Connection connection = onUserEdit(*widget, context, [onEdit, widget] { onEdit(*widget); }))
            connections.push_back(connection);
    }
    return connections;
}

}  // namespace kavro
