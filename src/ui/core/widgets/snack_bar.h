#pragma once

#include <QFrame>
#include <QPointer>
#include <QRect>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace kavro {

// The short message strip at the bottom of a window; a new message replaces the shown one at once.
// In a dialog it never covers a button, a field or a figure: a confirmation stands below the content
// where the dialog has room to spare, else over the dialog's head (its title), so that the dialog
// keeps its size, and goes after its few seconds like in a main window; a refusal, and a
// confirmation too tall for the head, stands below the content, which makes room for it; a refusal
// stays until replaced or dismissed, and once a message goes the dialog has the size it had before.
class SnackBar : public QFrame {
    Q_OBJECT
public:
    enum class Kind { normal, error };

    // Messages of the window stand at the foot of `area` while it is shown there, instead of at
    // the window's: a page names the part its user needs least after a refusal, so that the
    // message hides nothing they need next (the till keeps its receipt and pay button in view).
    // Of several such areas shown, the one of highest preference takes them (an empty list, which
    // holds no figure, before a full one).
    static void standOver(QWidget& area, int preference = 0);
    // The height of a message of one line in the style of `within`: the room an area keeps at its
    // foot so that a message there covers nothing of it.
    static int oneLineHeight(const QWidget& within);

    // The snack bar of the window that holds the context widget, made on first use.
    static SnackBar& of(QWidget* context);
    // The same, or none while that window has shown no message yet.
    static SnackBar* existing(QWidget* context);

    void showMessage(const QString& text, Kind kind);
    // The same with a text button at its right that runs `action` and takes the message away.
    void showMessage(const QString& text, Kind kind, const QString& actionText, std::function<void()> action);
    // A notice that stays until its action is taken or it is closed with its cross: it has no time
    // limit, a page change does not take it away, and a later message only covers it while that
    // one is shown. It goes with its owner, once that is hidden or deleted (the shell of a login).
    void showLasting(QWidget* owner, const QString& text, const QString& actionText, std::function<void()> action);
    // Takes the shown message off screen at once; a lasting notice beneath it comes back.
    void dismiss();
    QString text() const;
    Kind kind() const { return kind_; }

    // How long a message stays; a refusal in a dialog stays while the dialog is open.
    static constexpr int displayMilliseconds = 4000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Lasting {
        QPointer<QWidget> owner;
        QString text;
        QString actionText;
        std::function<void()> action;
    };

    explicit SnackBar(QWidget* window);
    void present(const QString& text, Kind kind, const QString& actionText, std::function<void()> action, bool lasting);
    void hideNow();
    // Forgets the lasting notice, and takes it off screen if it is shown.
    void dropLasting();
    void place();
    // The shown area a page named for the messages, within this window, or none.
    QWidget* standingArea() const;
    // The layout of the dialog the bar belongs to, or none in a main window.
    QLayout* dialogLayout() const;
    // Sets the dialog layout's bottom margin so that its content ends above the bar, or restores it.
    void makeRoom(int barHeight);
    // Whether the dialog's content fits above a bar of that height without the dialog growing.
    bool dialogHasRoom(int barHeight) const;
    // Where a bar of that size stands over the dialog's head without reaching its body, or none
    // where the head is too low for it.
    std::optional<QRect> overHead(QSize bar) const;

    QLabel* label_;
    QPushButton* action_;
    QToolButton* close_;
    std::function<void()> onAction_;
    std::optional<Lasting> lasting_;
    bool showingLasting_ = false;
    QTimer* timer_;
    Kind kind_ = Kind::normal;
    // The dialog layout's own bottom margin, while the bar has widened it.
    int ownBottomMargin_ = -1;
    // The dialog's size before the shown message, to go back to once the message goes.
    QSize dialogSize_;
};

}  // namespace kavro
