#pragma once

#include <QWidget>

class QBoxLayout;
class QFrame;
class QLabel;
class QVBoxLayout;

namespace kavro {

class SessionViewModel;

// The band at the top of the login screen and of the shell, in sight whatever page is shown,
// that says what keeps the shop from working as usual: the file takes no writes (read-only,
// unchangeable or damaged; the sentence says why and what to do) and, in the shell, the
// administrator still logs in with the default PIN, with the action that changes it (in a narrow
// window that line stands in the top bar instead). Hidden while there is nothing to say.
class ShopNotice : public QWidget {
    Q_OBJECT
public:
    enum class Place { login, shell };

    // Made in its page (`parent`), so that hiding and showing it never makes a window of it.
    ShopNotice(SessionViewModel& session, Place place, QWidget& parent);

    // Where the default PIN's line stands: in the band, or, in a window too low to give it a line of
    // its own above the page, in `bar` (the narrow layout's top bar, beside its last button), in
    // fewer words. The shell puts it back in the band (nullptr) before the bar goes.
    void placePinLine(QBoxLayout* bar);

signals:
    // "Сменить PIN" was pressed.
    void changePinAsked();

private:
    void refresh();

    SessionViewModel& session_;
    QFrame* readOnly_;
    QLabel* readOnlyText_;
    QVBoxLayout* band_;
    QFrame* defaultPin_ = nullptr;
    QLabel* pinText_ = nullptr;
    bool pinInBar_ = false;
};

}  // namespace kavro
