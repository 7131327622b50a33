#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace kavro {

// The few text shapes the screens use beside the theme's defaults.
// A label with the object name; `scale` enlarges or shrinks the font, `bold` makes it bold.
QLabel* textLabel(const QString& text, const QString& objectName, double scale = 1.0, bool bold = false);
// Small print in the muted colour: explanatory lines under fields and notes.
QLabel* hintLabel(const QString& text, const QString& objectName = {});
// "Загрузка…" in small muted print, where a page's figures go while they are read; hidden at
// first, keeping its place when hidden.
QLabel* loadingLabel(const QString& objectName);
// A thin horizontal divider.
QWidget* divider();

}  // namespace kavro
