#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace kavro {

// The few text shapes the screens use beside the theme's defaults. Every label shows its text as
// plain text: names and server messages are not markup, and "<h1>" or a link in them must show
// as typed.
// A label of plain text.
QLabel* plainLabel(const QString& text = {}, QWidget* parent = nullptr);
// A label with the object name; `scale` enlarges or shrinks the font, `bold` makes it bold.
QLabel* textLabel(const QString& text, const QString& objectName, double scale = 1.0, bool bold = false);
// Small print in the muted colour: explanatory lines under fields and notes.
QLabel* hintLabel(const QString& text, const QString& objectName = {});
// Small print in the error colour: a field's refusal under it, a warning line of a card.
QLabel* errorHint(const QString& text, const QString& objectName = {});
// "Загрузка…" in small muted print, where a page's figures go while they are read; hidden at
// first, keeping its place when hidden.
QLabel* loadingLabel(const QString& objectName);
// A tooltip that shows the text as typed. The toolkit takes any tooltip that looks like markup
// for rich text, so a stored name holding "<img src=…>" would load that file; this one is always
// markup, with the text escaped inside it.
QString plainToolTip(const QString& text);
// A thin horizontal divider.
QWidget* divider();

}  // namespace kavro
