#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>
#include <vector>

#include "ui/core/widgets/dialog_body.h"

class QDialog;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kavro {

class DiscardQuestion;

// The frame every dialog of the program is built in: the title at the top, then the body, then
// the row of buttons at the foot. The body scrolls once the dialog is lower than its fields, and
// the title and the buttons stay where they are, so the buttons are always in view. When shown,
// the dialog takes the width it asks for and the height of its content, within the room its
// screen and the window it belongs to leave (room()); it grows as its content grows, up to that
// room, and never past it, so that after an operation it has the size it opens with for the same
// content. Enter presses its main button (DialogTyping). A refusal shown in it goes as soon as the
// user changes a field or a choice of the dialog: it was about the values as they were. Escape and
// the close button ask before they throw away what the user changed (DiscardQuestion), and a field
// the user is not typing in shows the start of its text (FieldStarts).
class DialogFrame : public QObject {
    Q_OBJECT
public:
    enum class Body {
        // Fields in a column that scrolls.
        scrolling,
        // Content that scrolls by itself (a list filling the dialog): it takes the height left.
        filling,
    };

    // Lays the dialog out; `width` is the width it asks for, `height` the height of a filling
    // body's dialog (0: as high as its content).
    DialogFrame(QDialog& dialog, int width, Body body = Body::scrolling, int height = 0);

    // The frame of a dialog, or none for a dialog built without one.
    static DialogFrame* of(const QWidget& dialog);
    // The largest size of a dialog shown over `parent`: its screen's free area less the window
    // decoration, and no larger than the window the dialog belongs to, less a margin.
    static QSize room(const QWidget* parent);

    // The title, in the bold heading style, as the first row of the head.
    QLabel* setTitle(const QString& title);
    // Fixed rows above the body: the title, a headline figure.
    QVBoxLayout* head() const { return head_; }
    // The dialog's fields.
    QVBoxLayout* body() const { return body_; }
    // Fixed rows between the body and the buttons: a total, a note.
    QVBoxLayout* foot() const { return foot_; }
    // The row of buttons at the foot, typically actionRow(...) or DialogButtons.
    void setButtons(QLayout* row);
    // For a body whose fields come and go with a choice: `layOut(true)` shows its tallest form,
    // `layOut(false)` its present one; the dialog opens as high as the tallest, so that a choice
    // moves neither the dialog nor its buttons.
    void setTallestForm(std::function<void(bool tallest)> layOut);
    // The scrolling area of the body, or none for a filling body.
    DialogBody* scrollingBody() const { return scroll_; }
    // Off for a question or a read-only dialog: Escape and the close button close it at once,
    // whatever was typed or chosen in it.
    void setAsksBeforeClosing(bool asks);
    // What the dialog holds beyond its fields (a document's lines): while `holds` answers true, it
    // asks before it is closed, as for a typed field.
    void setHoldsChanges(std::function<bool()> holds);
    // A field whose text is no part of what the dialog records (a search): typing there asks nothing.
    static void notAChange(QWidget& field);

    static constexpr int margin = 24;
    static constexpr int bottomMargin = 20;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives the dialog its size on showing: wanted, within the room.
    void fit();
    // Lets a shown dialog grow for content that grew, up to the room.
    void grow();
    void queueGrow();
    bool showsRefusal() const;
    // Listens, while a refusal is shown, to the user's edits of the dialog's fields and choices.
    void watchEdits();
    void unwatchEdits();
    int wantedHeight(int width) const;

    QDialog& dialog_;
    int width_;
    int height_;
    QVBoxLayout* layout_;
    QVBoxLayout* head_;
    QVBoxLayout* body_;
    QVBoxLayout* foot_;
    QPointer<DialogBody> scroll_;
    DiscardQuestion* discard_;
    bool growQueued_ = false;
    std::vector<QMetaObject::Connection> edits_;
    std::function<void(bool)> tallestForm_;
};

}  // namespace kavro
