/*
 * Sends every message to the snack bar of the context's window. An error is first turned into
 * explained text and then into the text shown, and appears as the error kind; a success appears as
 * the normal kind.
 */
#include "ui/core/widgets/messages.h"

#include <QString>

#include "core/errors/error_text.h"
#include "data/db/sqlite_error_text.h"
#include "ui/core/widgets/snack_bar.h"

namespace kavro {

namespace {

// Both showError overloads end here, so an exception and an exception_ptr are shown alike.
void showErrorText(QWidget* context, const std::string& explainedText) {
    const std::string shown = errorMessageText(explainedText);
    SnackBar::of(context).showMessage(QString::fromStdString(shown), SnackBar::Kind::error);
}

}  // namespace

void showError(QWidget* context, const std::exception& error) { showErrorText(context, explainedErrorText(error)); }

void showError(QWidget* context, const std::exception_ptr& error) { showErrorText(context, explainedErrorText(error)); }

void showSuccess(QWidget* context, const QString& text) {
    SnackBar::of(context).showMessage(text, SnackBar::Kind::normal);
}

void clearMessage(QWidget* context) {
    // Only a bar that SnackBar::existing returns is dismissed; when it returns null nothing
    // happens.
    if (SnackBar* bar = SnackBar::existing(context)) bar->dismiss();
}

}  // namespace kavro
