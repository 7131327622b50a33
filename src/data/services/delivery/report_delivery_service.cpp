#include "data/services/delivery/report_delivery_service.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <stdexcept>
#include <utility>
#include <vector>

#include "core/errors/error_text.h"
#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "data/db/program_settings.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/services/delivery/delivery_text.h"
#include "data/services/delivery/report_request.h"
#include "data/services/delivery/report_schedule.h"
#include "data/services/delivery/report_service_access.h"
#include "data/services/delivery/report_service_answer.h"
#include "domain/models/report_section_value.h"
#include "domain/reports/control_report.h"

namespace kavro {

namespace {

using Settings = std::map<std::string, std::string>;

std::string setting(const Settings& settings, const std::string& key, const std::string& fallback = {}) {
    const auto it = settings.find(key);
    return it == settings.end() ? fallback : it->second;
}

// Calls a caller's callback from the event loop: what it throws must not end the program.
void tell(const ReportDeliveryService::Done& done, const std::exception_ptr& error) {
    if (!done) return;
    try {
        done(error);
    } catch (...) {
    }
}

bool isTlsFailure(QNetworkReply::NetworkError error) { return error == QNetworkReply::SslHandshakeFailedError; }

// The service answers with a line of JSON; anything longer is not its answer, and reading it
// whole would hold the window and the memory for as long as the other side keeps sending.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;

}  // namespace

// The delivery under way. Destroying it clears the busy flag, whatever path ended it.
struct ReportDeliveryService::Flight {
    Flight(bool& busy, std::optional<std::string> key, Done whenDone)
        : busyFlag(busy), periodKey(std::move(key)), done(std::move(whenDone)) {
        busyFlag = true;
    }
    ~Flight() { busyFlag = false; }
    Flight(const Flight&) = delete;
    Flight& operator=(const Flight&) = delete;

    bool& busyFlag;
    // The scheduled slot; none for a manual send.
    std::optional<std::string> periodKey;
    Done done;
    QPointer<QNetworkReply> reply;
    bool timedOut = false;
    bool tooLong = false;
    // Blanked out of every text the delivery keeps or shows: a server may echo it.
    std::string token;
};

ReportDeliveryService::ReportDeliveryService(SettingsRepository& settings, ControlReportSource controlReport,
                                             ReportBuilder buildReport)
    : ReportDeliveryService(settings, std::move(controlReport), std::move(buildReport), Options{}) {}

ReportDeliveryService::ReportDeliveryService(SettingsRepository& settings, ControlReportSource controlReport,
                                             ReportBuilder buildReport, Options options)
    : settings_(settings),
      controlReport_(std::move(controlReport)),
      buildReport_(std::move(buildReport)),
      options_(options) {
    // A redirect would carry the bearer token to wherever the answer points.
    client_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, &deadline_, [this] {
        try {
            if (!flight_ || !flight_->reply) return;
            flight_->timedOut = true;
            flight_->reply->abort();  // finishes the reply, which ends the delivery
        } catch (...) {
        }
    });
}

ReportDeliveryService::~ReportDeliveryService() {
    if (timer_) timer_->stop();
    deadline_.stop();
    if (flight_ && flight_->reply) {
        // Nobody is told any more: the reply is dropped without its finished signal.
        flight_->reply->disconnect();
        flight_->reply->abort();
        delete flight_->reply;
    }
    flight_.reset();
}

void ReportDeliveryService::start() {
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { checkSchedule(); });
        timer_->start(options_.checkInterval);
    }
    QTimer::singleShot(0, timer_.get(), [this] { checkSchedule(); });
}

std::string ReportDeliveryService::message(const std::exception_ptr& error) {
    return errorMessageText(errorFullText(error));
}

void ReportDeliveryService::checkSchedule(Done done) {
    try {
        _checkSchedule(done);
    } catch (...) {
        // Before busy was set (a bad stored time, an unreadable database): nothing was recorded.
        tell(done, std::current_exception());
    }
}

void ReportDeliveryService::_checkSchedule(Done& done) {
    if (busy_) return tell(done, nullptr);
    const Settings settings = settings_.getSettings();
    if (setting(settings, "report_email_enabled") != "1") return tell(done, nullptr);
    const std::optional<ScheduledReportPeriod> period = ReportSchedule::latestDuePeriod(settings, AppClock().now());
    if (!period || setting(settings, "report_email_last_period") == period->key) return tell(done, nullptr);

    flight_ = std::make_unique<Flight>(busy_, period->key, std::move(done));
    try {
        _deliver(period->from, period->to, period->label,
                 ReportSectionValue::parse(setting(settings, "report_email_sections", "all")));
    } catch (...) {
        _end(std::current_exception());
    }
}

void ReportDeliveryService::sendNow(Instant first, Instant last, const ReportSectionSet& sections, Done done) {
    if (busy_) throw FormatException("Отчёт уже отправляется");
    flight_ = std::make_unique<Flight>(busy_, std::nullopt, std::move(done));
    try {
        _deliver(first, last, deliveryPeriodLabel(first, last), sections);
    } catch (...) {
        _end(std::current_exception());
    }
}

void ReportDeliveryService::_deliver(Instant first, Instant last, const std::string& label,
                                     const ReportSectionSet& sections) {
    const Settings settings = settings_.getSettings();
    const std::vector<std::string> recipients =
        ReportSchedule::parseRecipients(setting(settings, "report_email_recipients"));
    if (recipients.empty()) throw FormatException("Укажите электронную почту получателя");
    settings_.saveDeliveryBookkeeping({{"report_email_last_attempt_at", localIsoText(AppClock().now())}});

    QUrl address =
        ReportServiceAccess::sendAddress(settings_.programSetting(std::string(ProgramSettings::reportServiceUrlKey)));
    const std::string token = settings_.programSetting(std::string(ProgramSettings::reportServiceTokenKey));
    ReportServiceAccess::checkToken(token);
    flight_->token = token;

    const ControlReport report = controlReport_(first, last);
    const std::string pdf = buildReport_(report, sections, settings);
    ReportRequestInput input{.first = first,
                             .last = last,
                             .label = label,
                             .pdfBase64 = QByteArray::fromStdString(pdf).toBase64().toStdString(),
                             .recipients = recipients,
                             .sections = sections,
                             .generatedAt = AppClock().now()};
    const std::string body = reportRequestBody(input, report, settings);

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(token));
    request.setRawHeader("Content-Type", "application/json");
    QNetworkReply* reply = client_.post(request, QByteArray::fromStdString(body));
    flight_->reply = reply;
    // The network stops reading once this much waits unread, so a flood cannot fill the memory.
    reply->setReadBufferSize(2 * kMaxAnswerBytes);
    const auto refuseTooLong = [this] {
        if (!flight_ || !flight_->reply || flight_->tooLong) return;
        const QVariant declared = flight_->reply->header(QNetworkRequest::ContentLengthHeader);
        if (flight_->reply->bytesAvailable() > kMaxAnswerBytes ||
            (declared.isValid() && declared.toLongLong() > kMaxAnswerBytes)) {
            flight_->tooLong = true;
            flight_->reply->abort();  // finishes the reply, which ends the delivery
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, refuseTooLong);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, refuseTooLong);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this] { _answered(); });
    deadline_.start(options_.answerDeadline);
}

void ReportDeliveryService::_answered() {
    try {
        deadline_.stop();
        if (!flight_ || !flight_->reply) return;
        QNetworkReply& reply = *flight_->reply;
        std::exception_ptr error;
        try {
            const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // An answer cut off at the deadline or for its length is no answer to judge.
            if (flight_->timedOut) {
                throw FormatException("Сервер отчётов не ответил вовремя");
            } else if (flight_->tooLong) {
                throw FormatException("Сервер отчётов прислал слишком длинный ответ");
            } else if (status.isValid()) {
                ReportServiceAnswer::check(status.toInt(), reply.rawHeader("Content-Type"), reply.readAll(),
                                           flight_->token);
            } else if (isTlsFailure(reply.error())) {
                // The certificate is never waived: a server that cannot prove itself is not ours.
                throw FormatException("Неверный адрес сервера отчётов");
            } else {
                throw std::runtime_error(reply.errorString().toStdString());
            }
        } catch (...) {
            error = std::current_exception();
        }
        _end(error);
    } catch (...) {
        // _end catches everything of its own; nothing may leave a network slot.
    }
}

void ReportDeliveryService::_end(std::exception_ptr error) {
    std::unique_ptr<Flight> flight = std::move(flight_);
    deadline_.stop();
    if (flight->reply) {
        flight->reply->disconnect();
        flight->reply->deleteLater();
    }
    std::exception_ptr outcome = error;
    if (error) {
        const std::string text = message(error);
        const std::string blanked = ReportServiceAnswer::withoutSecret(text, flight->token);
        if (blanked != text) outcome = std::make_exception_ptr(FormatException(blanked));
    }
    try {
        const std::string now = localIsoText(AppClock().now());
        std::map<std::string, std::string> pairs;
        if (error) {
            pairs = {{"report_email_last_error", message(outcome)}};
        } else {
            pairs = {{"report_email_last_sent_at", now}, {"report_email_last_error", ""}};
            if (flight->periodKey) pairs["report_email_last_period"] = *flight->periodKey;
        }
        settings_.saveDeliveryBookkeeping(pairs);
    } catch (...) {
        outcome = std::current_exception();
    }
    Done done = std::move(flight->done);
    flight.reset();  // busy is cleared before anyone hears of the outcome
    tell(done, outcome);
}

}  // namespace kavro
