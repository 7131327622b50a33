/*
 * Builds the small labels, the tooltip text and the divider line that screens share. Every label
 * starts from plainLabel, so its text is never parsed as markup. textLabel, hintLabel, errorHint
 * and loadingLabel each add font size, a colour property or visibility on top of the one they
 * call. Colours are left to the "muted" property and the AppTheme roles rather than set here.
 */
#include "ui/core/widgets/text_labels.h"

#include <QFrame>
#include <QLabel>
#include <QTextDocument>

#include "ui/core/theme/app_theme.h"

namespace kavro {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* textLabel(const QString& text, const QString& objectName, double scale, bool bold) {
    auto* label = plainLabel(text);
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    QFont font = label->font();
    // Scales the label's inherited point size: 0.85 on a 10-point font gives 8.5 points.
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

QLabel* errorHint(const QString& text, const QString& objectName) {
    QLabel* label = textLabel(text, objectName, 0.85);
    label->setWordWrap(true);
    AppTheme::setRole(*label, "tone", QStringLiteral("error"));
    return label;
}

QLabel* loadingLabel(const QString& objectName) {
    QLabel* label = hintLabel(QStringLiteral("Загрузка…"), objectName);
    // Undoes the wrapping that hintLabel turned on, so the single word stays on one line.
    label->setWordWrap(false);
    // Its line stays reserved, so the page below does not jump at every load.
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->setVisible(false);
    return label;
}

QString plainToolTip(const QString& text) {
    // An empty text stays empty rather than becoming an empty markup paragraph, so no tooltip
    // shows.
    if (text.isEmpty()) return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QWidget* divider() {
    auto* line = new QFrame;
    // One pixel high; its colour comes from the divider role.
    line->setFixedHeight(1);
    AppTheme::setRole(*line, "divider");
    return line;
}

}  // namespace kavro
