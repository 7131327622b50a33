#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <string>

#include "data/services/update/update_manifest.h"

namespace kavro {

class UpdateService;

// The self-update as the screens see it: whether a check or an installation runs, the download's
// progress, the last error and what the last successful check found. Checks never overlap, and
// no failure escapes: it becomes the error text.
class UpdateViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds periodicInterval{21600};

    explicit UpdateViewModel(UpdateService& service, QObject* parent = nullptr);

    const std::optional<AppUpdateInfo>& info() const { return info_; }
    bool checking() const { return checking_; }
    bool installing() const { return installing_; }
    bool hasChecked() const { return hasChecked_; }
    double progress() const { return progress_; }
    const std::string& error() const { return error_; }

    bool updateAvailable() const { return info_ && info_->updateAvailable(); }
    bool canInstall() const { return info_ && info_->canInstall(); }
    // One line for the settings page.
    std::string statusText() const;
    // The release's page when a check named one, else the maker's product page.
    std::string websiteUrl() const;

    void check();
    // Checks every six hours until a newer version is known; the first firing comes after one interval.
    void startPeriodicCheck(std::chrono::milliseconds interval = periodicInterval);
    bool periodicCheckArmed() const { return timer_.isActive(); }
    void install();

signals:
    void changed();
    // A check has ended, successfully or not; `changed` has been sent before.
    void checkFinished();
    // An installation has failed; its text is `error`. A successful one ends the program.
    void installFailed();

private:
    UpdateService& service_;
    QTimer timer_;
    std::optional<AppUpdateInfo> info_;
    bool checking_ = false;
    bool installing_ = false;
    bool hasChecked_ = false;
    double progress_ = 0;
    std::string error_;
};

}  // namespace kavro
