#pragma once

#include <QColor>
#include <QDialog>

#include "ui/core/theme/app_theme.h"

namespace kavro {

// A question before an action that cannot be undone: a title, a line of content and the two
// answers; accepted only by the confirming button, which is red when the action destroys data.
// Escape and the close button answer no at once, whatever was typed in it.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& content, const QString& confirmText, QWidget* parent,
                  bool warning = false, const QString& cancelText = QStringLiteral("Отмена"));

    // The colour of what destroys data: the destructive buttons' red.
    static QColor warningColour() { return AppTheme::error(); }
};

}  // namespace kavro
