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

protected:
    void showEvent(QShowEvent* event) override;
    // Gives the content the size it needs now rather than a turn of the event loop later: content
    // sized before it took the theme's heights on showing had its first frame drawn squeezed, or
    // wider than the area once the scroll bar came.
    void refit();
};

}  // namespace kavro
