#pragma once

#include <QNetworkAccessManager>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/time/period.h"
#include "domain/models/report_section.h"

namespace kavro {

class ControlReport;
class SettingsRepository;

// E-mails the control report through the vendor's report service: on the schedule of the
// settings (checked every minute) and on demand. One delivery at a time; the bookkeeping of each
// attempt goes to the settings without audit rows. Lives on the UI thread; every callback it
// puts on the event loop catches whatever is thrown, so a failure ends one check, never the program.
class ReportDeliveryService {
public:
    using ControlReportSource = std::function<ControlReport(Instant first, Instant last)>;
    // The report's PDF bytes for the report, the chosen sections and the settings (A4).
    using ReportBuilder = std::function<std::string(const ControlReport&, const ReportSectionSet&,
                                                    const std::map<std::string, std::string>&)>;
    // Called once when a check or a send has ended: nothing, or the error it ended with.
    using Done = std::function<void(std::exception_ptr)>;

    struct Options {
        std::chrono::milliseconds answerDeadline{std::chrono::seconds(40)};
        std::chrono::milliseconds checkInterval{std::chrono::seconds(60)};
    };

    ReportDeliveryService(SettingsRepository& settings, ControlReportSource controlReport, ReportBuilder buildReport,
                          Options options);
    ReportDeliveryService(SettingsRepository& settings, ControlReportSource controlReport, ReportBuilder buildReport);
    ~ReportDeliveryService();
    ReportDeliveryService(const ReportDeliveryService&) = delete;
    ReportDeliveryService& operator=(const ReportDeliveryService&) = delete;

    // Arms the periodic check (once, however often called) and queues one check at once.
    void start();
    // Sends the latest due slot unless it was sent already, nothing runs, or sending is off.
    // A failure is kept in report_email_last_error and the slot tried again at the next check.
    void checkSchedule(Done done = {});
    // Sends the report of the days first..last at once, whether or not the schedule is on;
    // report_email_last_period stays. Refuses with "Отчёт уже отправляется" (raised here, and
    // nothing changes) while a delivery runs; the delivery's own outcome goes to `done`.
    void sendNow(Instant first, Instant last, const ReportSectionSet& sections, Done done);
    bool busy() const { return busy_; }

    // An error's text for the user: without "FormatException: " and then "Exception: ".
    static std::string message(const std::exception_ptr& error);

private:
    struct Flight;

    void _checkSchedule(Done& done);
    // Starts one delivery; busy from here until _end. Throws what fails before the request is sent.
    void _deliver(Instant first, Instant last, const std::string& label, const ReportSectionSet& sections);
    void _answered();
    // Records the outcome, clears busy and tells whoever asked.
    void _end(std::exception_ptr error);

    SettingsRepository& settings_;
    ControlReportSource controlReport_;
    ReportBuilder buildReport_;
    Options options_;
    QNetworkAccessManager client_;
    QTimer deadline_;
    std::unique_ptr<QTimer> timer_;
    bool busy_ = false;
    std::unique_ptr<Flight> flight_;
};

}  // namespace kavro
