#include "ui/core/widgets/text_labels.h"

#include <QFrame>
#include <QLabel>

#include "ui/core/theme/app_theme.h"

namespace kavro {

QLabel* textLabel(const QString& text, const QString& objectName, double scale, bool bold) {
    auto* label = new QLabel(text);
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QLabel* hintLabel(const QString& text, const QString& objectName) {
    QLabel* label = textLabel(text, objectName, 0.85);
    label->setProperty("muted", true);
    label->setWordWrap(true);
    return label;
}

QLabel* loadingLabel(const QString& objectName) {
    QLabel* label = hintLabel(QStringLiteral("Загрузка…"), objectName);
    label->setWordWrap(false);
    // Its line stays reserved, so the page below does not jump at every load.
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->setVisible(false);
    return label;
}

QWidget* divider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::cardOutline().name()));
    return line;
}

}  // namespace kavro
