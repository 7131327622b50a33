#pragma once

#include <QScrollArea>

namespace kavro {

// The scrolling body of a dialog: its fields scroll up and down once the dialog is lower than
// they are, never sideways. It asks for the whole height of its content (a plain scroll area
// stops asking at a few hundred pixels) but needs only a little, so the dialog around it can be
// as low as its room allows.
class DialogBody : public QScrollArea {
    Q_OBJECT
public:
    explicit DialogBody(QWidget* parent = nullptr);

    // The width the dialog means to give the body; its height is asked for at that width.
    void planWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The least height kept for the fields, however low the dialog.
    static constexpr int leastHeight = 96;

private:
    int contentWidth(int bodyWidth) const;

    int plannedWidth_ = 0;
};

}  // namespace kavro
