#pragma once

#include <QLabel>

namespace kavro {

// A small round (or, for longer texts, pill-shaped) badge with a short text.
class RoundBadge : public QLabel {
    Q_OBJECT
public:
    RoundBadge(const QString& text, const QColor& foreground, const QColor& background, QWidget* parent = nullptr);
};

}  // namespace kavro
