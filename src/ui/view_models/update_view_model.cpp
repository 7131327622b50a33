/*
 * Runs update checks and installs through UpdateService and turns their outcomes into the state
 * and status line the screens read. check() and install() each set their busy flag and emit
 * changed(), then pass callbacks to the service that clear the flag, record the result or error
 * text, and emit again. A check is refused while a check or an install runs. An install is refused
 * while one runs or when the last check found nothing installable. The timer calls check() at each
 * timeout and stops once an update is known.
 */
#include "ui/view_models/update_view_model.h"

#include <cmath>

#include "data/services/update/update_service.h"

namespace kavro {

namespace {

// The failure's text as showError gives it: without "FormatException: ", then "Exception: ".
std::string messageOf(const std::exception_ptr& error) {
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "Неизвестная ошибка";
    }
    // The order matters because "FormatException: " contains "Exception: ". "FormatException: x"
    // loses the first prefix and becomes "x", whereas stripping "Exception: " first would leave
    // "Formatx". Each prefix is removed at its first occurrence only.
    for (const char* prefix : {"FormatException: ", "Exception: "}) {
        if (const auto at = text.find(prefix); at != std::string::npos) text.erase(at, std::string(prefix).size());
    }
    return text;
}

}  // namespace

UpdateViewModel::UpdateViewModel(UpdateService& service, QObject* parent) : QObject(parent), service_(service) {
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The timer stops once an update is known, not when a check merely succeeds.
        if (updateAvailable()) {
            timer_.stop();
            return;
        }
        check();
    });
}

std::string UpdateViewModel::statusText() const {
    // Busy states come first, then an error, then the result of the last check.
    if (checking_) return "Проверяем обновления…";
    if (installing_) {
        // progress_ is a fraction: 0.004 rounds to 0 and shows the generic line, while 0.456 shows
        // "46" followed by a no-break space and the percent sign.
        const long percent = std::lround(progress_ * 100);
        if (percent < 1) return "Скачивание обновления…";
        return "Скачивание: " + std::to_string(percent) + "\u00a0%";
    }
    if (!error_.empty()) return error_;
    if (!hasChecked_) return "Обновления ещё не проверялись";
    // A found version that is not newer than the running one counts as up to date.
    if (!info_ || !service_.isNewerVersion(info_->latestVersion)) return "Установлена актуальная версия";
    if (info_->canInstall()) return "Доступна версия " + info_->latestVersion;
    return "Версия " + info_->latestVersion + " готовится к публикации";
}

std::string UpdateViewModel::websiteUrl() const {
    return info_ && !info_->websiteUrl.empty() ? info_->websiteUrl : service_.defaultWebsite();
}

void UpdateViewModel::check() {
    // Ignores the call while a check or an install is running, so requests never overlap.
    if (checking_ || installing_) return;
    checking_ = true;
    error_.clear();
    emit changed();
    service_.checkForUpdates(
        [this](AppUpdateInfo found) {
            info_ = std::move(found);
            // hasChecked_ is set on failure too, so the status line then shows the error instead
            // of "never checked".
            hasChecked_ = true;
            checking_ = false;
            emit changed();
            emit checkFinished();
        },
        [this](std::exception_ptr failure) {
            error_ = messageOf(failure);
            hasChecked_ = true;
            checking_ = false;
            emit changed();
            emit checkFinished();
        });
}

void UpdateViewModel::startPeriodicCheck(std::chrono::milliseconds interval) {
    // Stopping first makes a repeated call restart the full interval.
    timer_.stop();
    timer_.start(interval);
}

void UpdateViewModel::install() {
    if (!info_ || !info_->canInstall() || installing_) return;
    installing_ = true;
    progress_ = 0;
    error_.clear();
    emit changed();
    service_.installAndRestart(
        *info_,
        [this](double fraction) {
            progress_ = fraction;
            emit changed();
        },
        [this](std::exception_ptr failure) {
            // installing_ is cleared only here; the service gets no success callback, only
            // progress and failure.
            error_ = messageOf(failure);
            installing_ = false;
            emit changed();
            emit installFailed();
        });
}

}  // namespace kavro
