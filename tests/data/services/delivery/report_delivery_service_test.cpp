#include "data/services/delivery/report_delivery_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/errors/format_exception.h"
#include "core/time/app_clock.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/stock_repository_fixture.h"
#include "data/services/delivery/report_samples.h"
#include "data/services/delivery/report_service_access.h"
#include "domain/models/report_section_value.h"
#include "support/qt/qt_application.h"
#include "support/qt/qt_loopback_http_server.h"

namespace kavro {
namespace {

using namespace std::chrono_literals;
using Answer = test::LoopbackHttpServer::Answer;
using Json = nlohmann::ordered_json;
using Settings = std::map<std::string, std::string>;

const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

Answer okAnswer() { return Answer{.body = R"({"ok":true})"}; }

// Runs the event loop until the condition holds or five seconds have passed.
bool spinUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

class ReportDeliveryServiceTest : public test::StockRepositoryFixture {
protected:
    void SetUp() override {
        StockRepositoryFixture::SetUp();
        // Whatever the machine's proxy settings, the tests talk to 127.0.0.1 only.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        store("report_service_url", server_.baseUrl().toStdString());
        store("report_service_token", kToken);
        repo().settings().saveSettings({{"report_email_enabled", "1"},
                                        {"report_email_recipients", "Owner@Shop.ru, boss@shop.ru"},
                                        {"report_email_times", "09:00"},
                                        {"report_email_frequency", "daily"},
                                        {"report_email_last_period", "daily:09.03.2024@09:00"}});
        server_.setAnswer(okAnswer());
        makeService({});
    }

    void makeService(ReportDeliveryService::Options options) {
        service_ = std::make_unique<ReportDeliveryService>(
            repo().settings(),
            [this](Instant first, Instant last) {
                reportCalls_.emplace_back(first, last);
                if (failReport_) throw std::runtime_error("Не удалось собрать отчёт");
                return test::sampleControlReport(first, last);
            },
            [this](const ControlReport&, const ReportSectionSet& sections, const Settings&) {
                builtSections_.push_back(sections);
                return std::string("%PDF-1.4\n% a report\n%%EOF\n");
            },
            options);
    }

    // A setting written past the repository: no audit row, as a shipped program setting would be.
    void store(const std::string& key, const std::string& value) {
        db().execute(
            "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
            {key, value});
    }
    std::optional<std::string> stored(const std::string& key) {
        const auto row = db().queryOne("SELECT value FROM settings WHERE key = ?", {key});
        return row ? std::optional<std::string>((*row)["value"].text()) : std::nullopt;
    }
    std::int64_t auditRows() { return count("audit_log"); }

    // Starts a check or a send and waits for its outcome.
    std::exception_ptr run(const std::function<void(ReportDeliveryService::Done)>& start) {
        bool finished = false;
        std::exception_ptr outcome;
        start([&](std::exception_ptr error) {
            outcome = error;
            finished = true;
        });
        EXPECT_TRUE(spinUntil([&] { return finished; })) << "no outcome";
        return outcome;
    }
    std::exception_ptr check() {
        return run([this](ReportDeliveryService::Done done) { service_->checkSchedule(std::move(done)); });
    }
    std::exception_ptr sendNow(const ReportSectionSet& sections = {ReportSection::summary}) {
        return run([&](ReportDeliveryService::Done done) {
            service_->sendNow(localInstant(2024, 3, 1), localInstant(2024, 3, 31), sections, std::move(done));
        });
    }
    static std::string text(const std::exception_ptr& error) {
        return error ? ReportDeliveryService::message(error) : std::string("(success)");
    }

    test::QtApplicationScope qt_;
    test::ScopedEnv tz_{"TZ", "Europe/Berlin"};
    Instant now_ = localInstant(2024, 3, 10, 9, 30);
    AppClock::FixedNow clock_{std::function<Instant()>([this] { return now_; })};
    test::LoopbackHttpServer server_;
    std::vector<std::pair<Instant, Instant>> reportCalls_;
    std::vector<ReportSectionSet> builtSections_;
    bool failReport_ = false;
    std::unique_ptr<ReportDeliveryService> service_;
};

TEST_F(ReportDeliveryServiceTest, ScheduledCheckPostsTheRequestOnceAndKeepsItsBookkeepingUnaudited) {
    const std::int64_t audited = auditRows();
    ASSERT_EQ(check(), nullptr);

    ASSERT_EQ(server_.requests().size(), 1u);
    const test::LoopbackHttpServer::Request& request = server_.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/reports/send");
    EXPECT_EQ(request.header("Authorization"), QByteArray::fromStdString("Bearer " + kToken));
    EXPECT_EQ(request.header("Content-Type"), "application/json");

    const Json body = Json::parse(request.body.toStdString());
    std::vector<std::string> keys;
    for (const auto& item : body.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, test::kRequestMembers);
    EXPECT_EQ(body["pdf"]["filename"], "otchet-2024-03-10-2024-03-10.pdf");
    const QByteArray pdf = QByteArray::fromBase64(QByteArray::fromStdString(body["pdf"]["base64"].get<std::string>()),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(body["period"].dump(), R"({"from":"10.03.2024","to":"10.03.2024","label":"10.03.2024"})");
    EXPECT_EQ(body["subject"], "Отчёт магазина «Магазин» за 10.03.2024");
    EXPECT_EQ(body["recipients"], (Json{"owner@shop.ru", "boss@shop.ru"}));
    EXPECT_EQ(body["generatedAt"], "2024-03-10T09:30:00.000");
    EXPECT_EQ(body["sections"].size(), 9u);  // the stored "all"
    EXPECT_EQ(body["topProducts"].size(), 1u);

    ASSERT_EQ(reportCalls_.size(), 1u);
    EXPECT_EQ(reportCalls_[0], std::make_pair(localInstant(2024, 3, 10), localInstant(2024, 3, 10)));
    EXPECT_EQ(builtSections_.at(0), ReportSectionValue::all());

    EXPECT_EQ(stored("report_email_last_period"), "daily:10.03.2024@09:00");
    EXPECT_EQ(stored("report_email_last_sent_at"), "2024-03-10T09:30:00.000");
    EXPECT_EQ(stored("report_email_last_attempt_at"), "2024-03-10T09:30:00.000");
    EXPECT_EQ(stored("report_email_last_error"), "");
    EXPECT_EQ(auditRows(), audited);
    EXPECT_FALSE(service_->busy());
    EXPECT_FALSE(repo().settings().getSettings().contains("report_service_token"));

    // The slot is sent: the next minutes send nothing until the next slot.
    now_ += 60;
    ASSERT_EQ(check(), nullptr);
    EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(ReportDeliveryServiceTest, AFailedSlotIsRecordedAndTriedAgainAtTheNextCheck) {
    const std::int64_t audited = auditRows();
    server_.setAnswer({.status = 500, .body = R"({"error":"Почтовый сервер недоступен"})"});
    EXPECT_EQ(text(check()), "Почтовый сервер недоступен");
    EXPECT_EQ(stored("report_email_last_error"), "Почтовый сервер недоступен");
    EXPECT_EQ(stored("report_email_last_period"), "daily:09.03.2024@09:00");
    EXPECT_EQ(stored("report_email_last_sent_at"), std::nullopt);
    EXPECT_EQ(stored("report_email_last_attempt_at"), "2024-03-10T09:30:00.000");

    now_ += 60;
    server_.setAnswer(okAnswer());
    ASSERT_EQ(check(), nullptr);
    EXPECT_EQ(server_.requests().size(), 2u);
    EXPECT_EQ(stored("report_email_last_period"), "daily:10.03.2024@09:00");
    EXPECT_EQ(stored("report_email_last_error"), "");
    EXPECT_EQ(stored("report_email_last_attempt_at"), "2024-03-10T09:31:00.000");
    EXPECT_EQ(auditRows(), audited);
}

TEST_F(ReportDeliveryServiceTest, NothingIsSentWhileOffOrForASentSlotButSendNowStillWorks) {
    repo().settings().saveSettings({{"report_email_enabled", "0"}});
    ASSERT_EQ(check(), nullptr);
    EXPECT_EQ(server_.connections(), 0);
    EXPECT_EQ(stored("report_email_last_attempt_at"), std::nullopt);

    ASSERT_EQ(sendNow({ReportSection::cash}), nullptr);
    ASSERT_EQ(server_.requests().size(), 1u);
    const Json body = Json::parse(server_.requests()[0].body.toStdString());
    EXPECT_EQ(body["pdf"]["filename"], "otchet-2024-03-01-2024-03-31.pdf");
    EXPECT_EQ(body["period"]["label"], "01.03.2024 — 31.03.2024");
    EXPECT_EQ(body["sections"], (Json{"cash"}));
    EXPECT_EQ(body["topProducts"], Json::array());
    EXPECT_EQ(stored("report_email_last_period"), "daily:09.03.2024@09:00");
    EXPECT_EQ(stored("report_email_last_sent_at"), "2024-03-10T09:30:00.000");

    // A manual send of the same day neither replaces nor suppresses the scheduled one.
    repo().settings().saveSettings({{"report_email_enabled", "1"}});
    ASSERT_EQ(check(), nullptr);
    EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(ReportDeliveryServiceTest, EveryAnswerIsJudgedByStatusAndTheJsonValueTrue) {
    struct Case {
        const char* scenario;
        Answer answer;
        std::string outcome;
    };
    const std::string longText(1000, 'x');
    const std::vector<Case> cases{
        {"ok true", okAnswer(), "(success)"},
        {"ok false with a text", {.body = R"({"ok":false,"error":"Квота"})"}, "Квота"},
        {"200 with an empty body", {.body = ""}, "Сервер не отправил отчёт (200)"},
        {"ok as the text \"true\"", {.body = R"({"ok":"true"})"}, "Сервер не отправил отчёт (200)"},
        {"a JSON array", {.body = R"([{"ok":true}])"}, "Сервер не отправил отчёт (200)"},
        {"an HTML page", {.contentType = "text/html", .body = "<html>ok</html>"}, "Сервер не отправил отчёт (200)"},
        {"500 with a text", {.status = 500, .body = R"({"ok":false,"error":"Сбой почты"})"}, "Сбой почты"},
        {"400 with ok true", {.status = 400, .body = R"({"ok":true})"}, "Сервер не отправил отчёт (400)"},
        {"an empty error text", {.body = R"({"ok":false,"error":"  "})"}, "Сервер не отправил отчёт (200)"},
        {"markup and line breaks stay plain text on one line",
         {.body = R"({"ok":false,"error":"<b>Квота</b>\n\tисчерпана"})"},
         "<b>Квота</b> исчерпана"},
        {"a long text is cut",
         {.body = QByteArray::fromStdString(R"({"ok":false,"error":")" + longText + R"("})")},
         std::string(300, 'x') + "…"},
        {"JSON in Windows-1251 by its charset",
         {.contentType = "application/json; charset=windows-1251",
          .body = QByteArray("{\"ok\":false,\"error\":\"\xCA\xE2\xEE\xF2\xE0\"}")},
         "Квота"},
        {"text/plain without a charset is read as ISO-8859-1",
         {.contentType = "text/plain", .body = R"({"ok":true})"},
         "(success)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        server_.setAnswer(c.answer);
        const std::exception_ptr outcome = sendNow();
        EXPECT_EQ(text(outcome), c.outcome);
        EXPECT_EQ(stored("report_email_last_error"), c.outcome == "(success)" ? "" : c.outcome);
        EXPECT_FALSE(service_->busy());
    }
    EXPECT_EQ(stored("report_email_last_period"), "daily:09.03.2024@09:00");
}

TEST_F(ReportDeliveryServiceTest, ARedirectIsNotFollowed) {
    test::LoopbackHttpServer elsewhere;
    server_.setAnswer(
        {.status = 302, .contentType = "", .headers = {{"Location", elsewhere.baseUrl().toUtf8() + "/reports/send"}}});
    EXPECT_EQ(text(sendNow()), "Сервер не отправил отчёт (302)");
    EXPECT_EQ(server_.requests().size(), 1u);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(elsewhere.connections(), 0);
}

TEST_F(ReportDeliveryServiceTest, AStalledAnswerEndsAtTheDeadline) {
    makeService({.answerDeadline = 300ms});
    server_.setAnswer({.stall = true});
    EXPECT_EQ(text(sendNow()), "Сервер отчётов не ответил вовремя");
    EXPECT_EQ(server_.requests().size(), 1u);
    EXPECT_FALSE(service_->busy());

    // The service is free again at once.
    server_.setAnswer(okAnswer());
    EXPECT_EQ(sendNow(), nullptr);
}

TEST_F(ReportDeliveryServiceTest, AnAnswerStillArrivingAtTheDeadlineIsATimeOut) {
    makeService({.answerDeadline = 300ms});
    // The status line and a piece of the body at once, then a byte every 100 ms for ten seconds.
    server_.setAnswer({.body = R"({"ok":)", .chunk = " ", .chunks = 100, .chunkInterval = 100ms});
    EXPECT_EQ(text(sendNow()), "Сервер отчётов не ответил вовремя");
    EXPECT_EQ(stored("report_email_last_error"), "Сервер отчётов не ответил вовремя");
}

TEST_F(ReportDeliveryServiceTest, AnAnswerLongerThanAnyRealOneIsCutOffAndRefused) {
    struct Case {
        const char* scenario;
        bool declareLength;
    };
    const QByteArray chunk(64 * 1024, ' ');
    for (const Case c : {Case{"with its length declared", true}, Case{"ended by hanging up", false}}) {
        SCOPED_TRACE(c.scenario);
        test::LoopbackHttpServer flood;
        store("report_service_url", flood.baseUrl().toStdString());
        // 256 MB of blanks after the opening brace.
        flood.setAnswer({.body = "{", .chunk = chunk, .chunks = 4096, .declareLength = c.declareLength});
        EXPECT_EQ(text(sendNow()), "Сервер отчётов прислал слишком длинный ответ");
        EXPECT_LT(flood.chunkBytesSent(), 64 * 1024 * 1024);
        EXPECT_FALSE(service_->busy());
    }
    // An answer padded up to the limit is still read.
    test::LoopbackHttpServer padded;
    store("report_service_url", padded.baseUrl().toStdString());
    padded.setAnswer({.body = R"({"ok":true})" + QByteArray(64 * 1024 - 11, ' ')});
    EXPECT_EQ(sendNow(), nullptr);
}

TEST_F(ReportDeliveryServiceTest, AnEchoedTokenIsBlankedOutOfWhatIsKeptAndShown) {
    struct Case {
        const char* scenario;
        Answer answer;
        std::string outcome;
    };
    std::string upper = kToken;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::vector<Case> cases{
        {"in the error text",
         {.status = 401,
          .body = QByteArray::fromStdString(R"({"ok":false,"error":"Bearer )" + kToken + R"( unknown"})")},
         "Bearer *** unknown"},
        {"in capitals",
         {.body = QByteArray::fromStdString(R"({"ok":false,"error":"token=)" + upper + R"("})")},
         "token=***"},
        {"where the long text is cut",
         {.body = QByteArray::fromStdString(R"({"ok":false,"error":")" + std::string(280, 'x') + kToken + R"("})")},
         std::string(280, 'x') + "***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        server_.setAnswer(c.answer);
        const std::exception_ptr outcome = sendNow();
        EXPECT_EQ(text(outcome), c.outcome);
        EXPECT_EQ(stored("report_email_last_error"), c.outcome);
    }
}

TEST_F(ReportDeliveryServiceTest, TransportErrorsPassUnchangedAndTlsFailuresMeanABadAddress) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    store("report_service_url", "http://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(text(sendNow()), "Connection refused");

    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    // A server that speaks no TLS cannot prove itself; the handshake failure is never waived.
    store("report_service_url", "https://127.0.0.1:" + std::to_string(server_.port()));
    EXPECT_EQ(text(sendNow()), "Неверный адрес сервера отчётов");
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ReportDeliveryServiceTest, TheBaseAddressLosesOneTrailingSlash) {
    const std::string base = server_.baseUrl().toStdString();
    const std::vector<std::pair<std::string, QByteArray>> cases{
        {base, "/reports/send"},
        {base + "/", "/reports/send"},
        {base + "/api/", "/api/reports/send"},
    };
    for (const auto& [url, path] : cases) {
        SCOPED_TRACE(url);
        store("report_service_url", url);
        ASSERT_EQ(sendNow(), nullptr);
        EXPECT_EQ(server_.requests().back().path, path);
    }
    // The HTTP client sends that address's path with its doubled slash merged.
    EXPECT_EQ(ReportServiceAccess::sendAddress(base + "//").path(), "//reports/send");
}

TEST_F(ReportDeliveryServiceTest, UnsafeAddressesAndBadTokensAreRefusedBeforeAnythingIsSent) {
    const std::string port = std::to_string(server_.port());
    const std::vector<std::pair<std::string, std::string>> cases{
        {"http://192.0.2.10", "plain http to another machine"},
        {"http://shop.example", "plain http by name"},
        {"ftp://127.0.0.1:" + port, "another scheme"},
        {"https://user:secret@127.0.0.1:" + port, "a user name and password"},
        {"http://user@127.0.0.1:" + port, "a user name"},
        {"http://127.0.0.1:" + port + "/?key=1", "a query"},
        {"https://", "no host"},
        {"", "no address"},
        {"report service", "not an address"},
    };
    for (const auto& [url, scenario] : cases) {
        SCOPED_TRACE(scenario);
        store("report_service_url", url);
        EXPECT_EQ(text(sendNow()), "Неверный адрес сервера отчётов");
    }

    store("report_service_url", server_.baseUrl().toStdString());
    std::string upper = kToken;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& token : {std::string(), kToken.substr(1), kToken + "0", upper, std::string(64, 'g')}) {
        SCOPED_TRACE(token);
        store("report_service_token", token);
        const std::string message = text(sendNow());
        EXPECT_EQ(message, "Не настроен доступ к серверу отчётов");
    }
    EXPECT_EQ(server_.connections(), 0);
    EXPECT_TRUE(reportCalls_.empty());
    EXPECT_EQ(count("audit_log", "old_value LIKE '%" + kToken.substr(0, 16) + "%' OR new_value LIKE '%" +
                                     kToken.substr(0, 16) + "%'"),
              0);
}

TEST_F(ReportDeliveryServiceTest, RecipientsAreCheckedBeforeTheAttemptIsRecorded) {
    repo().settings().saveSettings({{"report_email_recipients", ""}});
    EXPECT_EQ(text(sendNow()), "Укажите электронную почту получателя");
    repo().settings().saveSettings({{"report_email_recipients", "owner@shop"}});
    EXPECT_EQ(text(sendNow()), "Неверный адрес электронной почты: owner@shop");
    EXPECT_EQ(stored("report_email_last_attempt_at"), std::nullopt);
    EXPECT_EQ(stored("report_email_last_error"), "Неверный адрес электронной почты: owner@shop");
    EXPECT_EQ(server_.connections(), 0);
}

TEST_F(ReportDeliveryServiceTest, WhileASendRunsChecksWaitAndSendNowRefusesWithoutChangingAnything) {
    server_.setAnswer({.body = R"({"ok":true})", .delay = 300ms});
    bool finished = false;
    service_->checkSchedule([&](std::exception_ptr error) {
        EXPECT_EQ(error, nullptr);
        finished = true;
    });
    ASSERT_TRUE(service_->busy());

    const Settings before = repo().settings().getSettings();
    try {
        service_->sendNow(localInstant(2024, 3, 1), localInstant(2024, 3, 31), {ReportSection::summary},
                          [](std::exception_ptr) { ADD_FAILURE() << "a refused send reported an outcome"; });
        ADD_FAILURE() << "no refusal";
    } catch (const FormatException& e) {
        EXPECT_STREQ(e.what(), "Отчёт уже отправляется");
    }
    EXPECT_EQ(check(), nullptr);  // returns at once, sends nothing
    EXPECT_EQ(repo().settings().getSettings(), before);

    ASSERT_TRUE(spinUntil([&] { return finished; }));
    EXPECT_EQ(server_.requests().size(), 1u);
    EXPECT_FALSE(service_->busy());
}

TEST_F(ReportDeliveryServiceTest, AFailureOnTheEventLoopEndsOneCheckNotTheProgram) {
    // A report that cannot be built: recorded, busy cleared, the next check sends.
    failReport_ = true;
    EXPECT_EQ(text(check()), "Не удалось собрать отчёт");
    EXPECT_EQ(stored("report_email_last_error"), "Не удалось собрать отчёт");
    EXPECT_FALSE(service_->busy());
    failReport_ = false;
    EXPECT_EQ(check(), nullptr);
    EXPECT_EQ(server_.requests().size(), 1u);

    // A bad stored time ends each check before anything is sent or recorded.
    now_ = localInstant(2024, 3, 11, 9, 30);
    store("report_email_times", "9:00");
    EXPECT_EQ(text(check()), "Неверное время отчёта: 9:00");
    EXPECT_EQ(stored("report_email_last_error"), "");
    EXPECT_EQ(server_.requests().size(), 1u);

    // From the timer and the network slots, with a caller whose own callback throws.
    store("report_email_times", "09:00");
    failReport_ = true;
    service_->start();
    service_->start();
    ASSERT_TRUE(spinUntil([&] { return stored("report_email_last_error") == "Не удалось собрать отчёт"; }));
    failReport_ = false;
    bool called = false;
    service_->sendNow(localInstant(2024, 3, 1), localInstant(2024, 3, 31), {ReportSection::summary},
                      [&](std::exception_ptr) {
                          called = true;
                          throw std::runtime_error("the screen is gone");
                      });
    ASSERT_TRUE(spinUntil([&] { return called; }));
    EXPECT_FALSE(service_->busy());
}

TEST_F(ReportDeliveryServiceTest, StartQueuesOneCheckAtOnce) {
    service_->start();
    EXPECT_TRUE(server_.requests().empty());  // queued, not run inside start
    ASSERT_TRUE(spinUntil([&] { return stored("report_email_last_period") == "daily:10.03.2024@09:00"; }));
    EXPECT_EQ(server_.requests().size(), 1u);
}

}  // namespace
}  // namespace kavro
