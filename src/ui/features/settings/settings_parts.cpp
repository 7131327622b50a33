/*
 * Factory functions that build the widgets the settings page and its dialogs share: icon buttons,
 * labelled fields, switch rows with subtitles, title icons and chips. Each one returns a new
 * widget without a parent, which the caller puts into a layout. Their look comes from object
 * names, the "filled" and "muted" properties and AppTheme roles, so styling keys on those.
 */
#include "ui/features/settings/settings_parts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/core/widgets/titled_card.h"

namespace kavro {

QPushButton* settingsButton(const QString& text, const char* objectName, AppIcons::Kind icon, bool filled) {
    // A filled button draws its icon in the onPrimary colour and any other button in primary, so
    // the icon contrasts with the button's fill.
    auto* button = new QPushButton(AppIcons::icon(icon, filled ? AppTheme::onPrimary() : AppTheme::primary()), text);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setProperty("filled", filled);
    // With auto-default off, the button does not become a dialog's default button, so Enter in a
    // field does not press it.
    button->setAutoDefault(false);
    return button;
}

QWidget* labelledField(const QString& label, QLineEdit* field, const QString& hint) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* title = new QLabel(label);
    title->setProperty("muted", true);
    // The buddy link lets the label's mnemonic move the focus to the field.
    title->setBuddy(field);
    column->addWidget(title);
    column->addWidget(field);
    if (!hint.isEmpty()) column->addWidget(hintLabel(hint));
    return box;
}

QWidget* switchRow(QCheckBox* box, const QString& subtitle) {
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    column->addWidget(box);
    QLabel* note = hintLabel(subtitle);
    // The 24-pixel left margin indents the subtitle from the switch's left edge.
    note->setContentsMargins(24, 0, 0, 0);
    column->addWidget(note);
    return row;
}

void addTitleIcon(TitledCard& card, AppIcons::Kind icon) {
    auto* mark = new QLabel;
    mark->setPixmap(AppIcons::icon(icon, AppTheme::primary()).pixmap(22, 22));
    // The icon is inserted at index 0, so it comes before the title and any widgets added to the
    // row later.
    card.titleRow()->insertWidget(0, mark);
}

QWidget* chip(const QString& text, AppIcons::Kind icon, const QString& objectName) {
    auto* frame = new QFrame;
    frame->setObjectName(objectName);
    AppTheme::setRole(*frame, "chip");
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(10, 3, 12, 3);
    row->setSpacing(6);
    auto* mark = new QLabel;
    mark->setPixmap(AppIcons::icon(icon, AppTheme::onPrimaryContainer()).pixmap(16, 16));
    auto* label = new QLabel(text);
    // The text label is named after the frame, for example "serverChip" becomes "serverChipText",
    // so the text can be found by name apart from the chip.
    label->setObjectName(objectName + QStringLiteral("Text"));
    row->addWidget(mark);
    row->addWidget(label);
    return frame;
}

}  // namespace kavro
