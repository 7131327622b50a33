#pragma once

#include <exception>

class QString;
class QWidget;

namespace kavro {

// Shows the error's text on the error colour in the snack bar of the context's window.
void showError(QWidget* context, const std::exception& error);
void showError(QWidget* context, const std::exception_ptr& error);
// Shows a confirmation in the snack bar of the context's window.
void showSuccess(QWidget* context, const QString& text);
// Takes the message of the context's window off screen: it belonged to what the user has left.
void clearMessage(QWidget* context);

}  // namespace kavro
