#pragma once

#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

#include "ui/core/platform/platform_services.h"
#include "ui/startup_progress.h"

class QLabel;

namespace kavro {

class AppObjects;
class ServiceRegistry;
class StartupFailure;

// The application's window: from the first moment the progress page with what start-up is doing,
// then the login screen while nobody is logged in and the main window shell once somebody is. It
// owns everything start-up made. When start-up fails, the failure screen takes the place of all
// of it.
class KavroApp : public QWidget {
    Q_OBJECT
public:
    // Shows nothing but the progress page; start() makes everything else.
    explicit KavroApp(QWidget* parent = nullptr);
    ~KavroApp() override;

    // Makes every long-lived object in start-up order, each step told on the progress page and
    // the window's events taken between steps (and all through the database's open and upgrade,
    // which run on a thread of their own), then shows the login screen. A step that throws, or a
    // first load of a view model that fails later, shows the failure screen instead.
    void start(const PlatformServices& platform);

    // Only once start() has made the objects and no failure has taken them.
    ServiceRegistry& registry();
    // The page shown now: the progress page, the login screen, the shell or the failure screen.
    QWidget* home() const { return home_; }
    // The failure screen, when start-up failed.
    StartupFailure* failure() const;
    // What the progress page tells now.
    QString progressText() const;

signals:
    // The progress page tells something new.
    void progressChanged(const QString& doing);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Home { none, loading, login, shell, failure };

    void showHome();
    void setHome(QWidget* page, Home kind);
    void showProgress(const std::string& doing);
    void setProgressText(const std::string& doing);
    // Runs the work on a thread of its own, taking the window's events until it is done; passes on
    // what it throws.
    void runAside(const std::function<void()>& work);
    void fail(const std::exception_ptr& error, const StartupProgress& progress);

    std::unique_ptr<AppObjects> objects_;
    StartupProgress progress_;
    Home shown_ = Home::none;
    QWidget* home_ = nullptr;
    QLabel* progressText_ = nullptr;
    bool starting_ = false;
    bool closedWhileStarting_ = false;
};

}  // namespace kavro
