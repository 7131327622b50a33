/*
 * Builds the rows dialogs are laid out from: a button row pushed to the right, a labelled field
 * added to a column, and a label beside its figure.
 */
#include "ui/core/widgets/dialog_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/widgets/text_labels.h"

namespace kavro {

QHBoxLayout* actionRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // The stretch goes in first, so every button sits at the right edge.
    row->addStretch(1);
    for (QPushButton* button : buttons) {
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    return row;
}

void addLabelled(QVBoxLayout* column, const QString& label, QWidget* field, const QString& hint) {
    // The 4-pixel gap is added only below existing items, so a first field stays flush.
    if (column->count() > 0) column->addSpacing(4);
    column->addWidget(textLabel(label, {}));
    column->addWidget(field);
    if (!hint.isEmpty()) column->addWidget(hintLabel(hint));
}

QHBoxLayout* figureRow(const QString& label, QLabel* value, bool bold) {
    auto* row = new QHBoxLayout;
    row->addWidget(textLabel(label, {}, 1.0, bold), 1);
    row->addWidget(value);
    return row;
}

}  // namespace kavro
