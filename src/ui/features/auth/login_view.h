#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavro {

class ServiceRegistry;
class SessionViewModel;

// The login screen: the PIN field and the "Войти" button; the first-start PIN hint is shown
// only while some active administrator can still log in with it (SessionViewModel::pinHint).
// Above them, while the shop's file takes no writes, the notice that says so (ShopNotice).
class LoginView : public QWidget {
    Q_OBJECT
public:
    explicit LoginView(ServiceRegistry& registry, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void submit();
    void showHint();

    SessionViewModel& session_;
    QLineEdit* pin_;
    QPushButton* enter_;
    QLabel* hint_;
};

}  // namespace kavro
