#pragma once

#include <QScrollArea>

namespace kavro {

// A frameless scroll area showing the widget centred in it; it scrolls once the window is
// smaller than the widget.
class CenteredScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit CenteredScrollArea(QWidget* centred, QWidget* parent = nullptr);
};

}  // namespace kavro
