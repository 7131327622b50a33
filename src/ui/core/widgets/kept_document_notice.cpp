#include "ui/core/widgets/kept_document_notice.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/messages.h"

namespace kavro {

namespace {

QWidget* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->parentWidget() == nullptr && widget->windowType() == Qt::Window)
            return widget;
    }
    return nullptr;
}

}  // namespace

void tellDocumentKept(const std::string& path) {
    const QString text = QStringLiteral("Документ сохранён: ") + QString::fromStdString(path);
    QWidget* front = QApplication::activeWindow();
    if (front == nullptr && QApplication::focusWidget() != nullptr) front = QApplication::focusWidget()->window();
    // Between the save dialog closing and the window manager giving the window back, no window is
    // active: the open dialog is the one in front, else the main window.
    if (front == nullptr) front = QApplication::activeModalWidget();
    if (front == nullptr) front = mainWindow();
    // The window the print came from and the windows below it, nearest first: a dialog that
    // printed may close (and go) before the message is shown.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window = front; window != nullptr;
         window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr) {
        windows.append(window);
    }
    // After the print's own step, which may close that dialog.
    QTimer::singleShot(0, QCoreApplication::instance(), [text, windows] {
        for (const QPointer<QWidget>& window : windows) {
            if (window && window->isVisible()) {
                guarded(window, [&window, &text] { showSuccess(window, text); });
                return;
            }
        }
    });
}

}  // namespace kavro
