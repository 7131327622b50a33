#pragma once

#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kavro {

// The rows the dialogs are made of.
// The actions at the right, in the order given; none of them reacts to Enter as a default button,
// since Enter in a field is the dialog's own business.
QHBoxLayout* actionRow(std::initializer_list<QPushButton*> buttons);
// A field under its label, with a hint line under it when one is given, a little apart from what
// stands above it in the column.
void addLabelled(QVBoxLayout* column, const QString& label, QWidget* field, const QString& hint = {});
// A label at the left and its figure at the right.
QHBoxLayout* figureRow(const QString& label, QLabel* value, bool bold = false);

}  // namespace kavro
