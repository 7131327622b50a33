#pragma once

#include <QScrollArea>

namespace kavro {

// A frameless area that scrolls its content up and down, never sideways; the background of
// whatever holds it shows through.
class ColumnScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit ColumnScrollArea(QWidget* content, QWidget* parent = nullptr);

    // Puts new content in place of the old one, which is discarded with its children.
    void replaceContent(QWidget* content);
};

}  // namespace kavro
