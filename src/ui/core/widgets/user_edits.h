#pragma once

#include <QMetaObject>
#include <functional>
#include <vector>

class QDialog;
class QObject;
class QWidget;

namespace kavro {

// Calls `onEdit` each time the user changes `field`: types in a line, chooses in a drop-down, ticks
// a box or a segment, picks another day. What the program itself puts there calls nothing. Gives
// no connection for a widget that is no field.
QMetaObject::Connection onUserEdit(QWidget& field, const QObject* context, const std::function<void()>& onEdit);
// The same for every field and choice of the dialog itself (not of a dialog opened over it), with
// the field the user changed.
std::vector<QMetaObject::Connection> onUserEdits(QDialog& dialog, const QObject* context,
                                                 const std::function<void(QWidget& field)>& onEdit);

}  // namespace kavro
