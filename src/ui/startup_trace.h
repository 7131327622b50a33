#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace kavro {

class KavroApp;

// When the environment variable KAVRO_STARTUP_TRACE names a file, notes there how the start went
// as a user waits for it, for the measuring program that starts the real executable: when the
// window and each page were first painted, each gap of more than a frame between two turns of the
// UI thread's event loop, and the peak and final resident memory. With KAVRO_STARTUP_TRACE_PIN
// set, it also logs in with that PIN half a second after the login screen is painted, as a user
// who types it. Once the loads are done (and the shell is shown, after a login) and a second has
// passed, it writes the memory figures and ends the program.
//
// Times are those of the system's monotonic clock in nanoseconds, which the measuring program
// reads too, so they count from the moment it started the process. Without the variable nothing
// here runs.
class StartupTrace : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    // Starts tracing when asked for; call once the application object exists.
    static void startIfAsked();
    // Follows the application window: its pages, its loads, its end.
    static void watch(KavroApp& app);
    // Notes an event of start-up (a step told on the progress page, say), when tracing.
    static void note(const char* event, const std::string& detail = {});

    ~StartupTrace() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StartupTrace(const std::string& file, std::string pin);

    void write(const std::string& line);
    void mark(const char* event, const std::string& detail = {});
    // On the prober's thread: posts one probe at a time and waits for the UI thread to take it.
    void probeLoop();
    void probeTaken(Clock::time_point posted);
    // On the prober's thread.
    void noteRss();
    void checkProgress();
    // Types the PIN into the login screen and presses "Войти".
    void typePin();
    void finish();

    std::ofstream out_;
    std::mutex writing_;
    std::string pin_;
    QPointer<KavroApp> app_;
    bool windowExposed_ = false;
    bool windowPainted_ = false;
    bool loginPainted_ = false;
    bool shellPainted_ = false;
    bool failurePainted_ = false;
    bool finishing_ = false;
    bool firstTurn_ = false;

    std::mutex probing_;
    std::condition_variable probeWake_;
    bool probeTaken_ = false;
    bool stopping_ = false;
    Clock::time_point rssReadAt_;
    std::int64_t rssNoted_ = 0;
    std::thread prober_;
};

}  // namespace kavro
