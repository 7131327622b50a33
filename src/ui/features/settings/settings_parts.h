#pragma once

#include <QString>

#include "ui/core/theme/app_icons.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kavro {

class TitledCard;

// The pieces the settings page and its dialogs are built of.
// A button with a leading icon; `filled` for the action that finishes a dialog.
QPushButton* settingsButton(const QString& text, const char* objectName, AppIcons::Kind icon, bool filled = false);
// A labelled one-line field with an optional hint line under it.
QWidget* labelledField(const QString& label, QLineEdit* field, const QString& hint = {});
// A switch with its title and a muted subtitle under it.
QWidget* switchRow(QCheckBox* box, const QString& subtitle);
// The icon before a card's title.
void addTitleIcon(TitledCard& card, AppIcons::Kind icon);
// A small rounded mark with an icon and a text: a state at the right of a card's title.
QWidget* chip(const QString& text, AppIcons::Kind icon, const QString& objectName);

}  // namespace kavro
