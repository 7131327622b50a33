#pragma once

#include <QLabel>

namespace kavro {

// A bold line of text, `scale` times the size of the surrounding text: a dialog's title or a
// section's heading.
class HeadingLabel : public QLabel {
    Q_OBJECT
public:
    explicit HeadingLabel(const QString& text, double scale = 1.0, QWidget* parent = nullptr);
};

}  // namespace kavro
