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

void tellDocumentKept(const std::string& path) {
    const QString text = QStringLiteral("Документ сохранён: ") + QString::fromStdString(path);
    QWidget* front = QApplication::activeWindow();
    if (front == nullptr && QApplication::focusWidget() != nullptr) front = QApplication::focusWidget()->window();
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
