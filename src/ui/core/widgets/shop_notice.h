#pragma once

#include <QWidget>

class QFrame;
class QLabel;

namespace kavro {

class SessionViewModel;

// The band at the top of the login screen and of the shell, in sight whatever page is shown,
// that says what keeps the shop from working as usual: the file takes no writes (read-only,
// unchangeable or damaged; the sentence says why and what to do) and, in the shell, the
// administrator still logs in with the default PIN, with the action that changes it. Hidden while
// there is nothing to say.
class ShopNotice : public QWidget {
    Q_OBJECT
public:
    enum class Place { login, shell };

    // Made in its page (`parent`), so that hiding and showing it never makes a window of it.
    ShopNotice(SessionViewModel& session, Place place, QWidget& parent);

signals:
    // "Сменить PIN" was pressed.
    void changePinAsked();

private:
    void refresh();

    SessionViewModel& session_;
    QFrame* readOnly_;
    QLabel* readOnlyText_;
    QFrame* defaultPin_ = nullptr;
};

}  // namespace kavro
