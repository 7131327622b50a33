#pragma once

#include <QDialog>

namespace kavro {

// A question before an action that cannot be undone: a title, a line of content and the two
// answers; accepted only by the confirming button.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& content, const QString& confirmText, QWidget* parent);
};

}  // namespace kavro
