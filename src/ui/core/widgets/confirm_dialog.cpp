#include "ui/core/widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavro {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& content, const QString& confirmText,
                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    QFont bold = heading->font();
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    bold.setBold(true);
    heading->setFont(bold);
    auto* text = new QLabel(content);
    text->setObjectName(QStringLiteral("confirmContent"));
    text->setWordWrap(true);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    auto* confirm = new QPushButton(confirmText);
    confirm->setObjectName(QStringLiteral("confirmAccept"));
    confirm->setProperty("filled", true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(340);
}

}  // namespace kavro
