#pragma once

#include <QWidget>
#include <memory>

namespace kavro {

class AppObjects;
class ServiceRegistry;

// The application's window after a successful start: the login screen while nobody is logged
// in, the main window shell once somebody is. It owns everything start-up made.
class KavroApp : public QWidget {
    Q_OBJECT
public:
    explicit KavroApp(std::unique_ptr<AppObjects> objects, QWidget* parent = nullptr);
    ~KavroApp() override;

    ServiceRegistry& registry();
    // The page shown now: the progress page, the login screen or the shell.
    QWidget* home() const { return home_; }

private:
    enum class Home { none, loading, login, shell };

    void showHome();

    std::unique_ptr<AppObjects> objects_;
    Home shown_ = Home::none;
    QWidget* home_ = nullptr;
};

}  // namespace kavro
