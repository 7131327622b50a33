/*
 * Starts one private CUPS scheduler per test program and lets tests create queues on it and read
 * back what those queues printed. instance() builds the scheduler on first call, keeps it in a
 * shared holder and remembers any start failure, so later calls get the same scheduler or the same
 * reason. start() lays out a configuration tree in the temporary folder, launches cupsd on it,
 * waits for its socket and points libcups at it. Queues are made with the CUPS admin tools, and
 * their capture device leaves one set of files per job that jobFile() polls for and reads. A
 * global test environment stops the scheduler after the last test.
 */
#include "private_cups.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"

namespace kavro::test {

namespace fs = std::filesystem;

namespace {

// A function-local static, so the holder exists on first use from any test and shutdown() can
// empty it before static destruction.
std::unique_ptr<PrivateCups>& shared() {
    static std::unique_ptr<PrivateCups> cups;
    return cups;
}

// Stops the scheduler once every test of the program has run.
class PrivateCupsEnvironment : public ::testing::Environment {
public:
    // Runs after every test has finished, so no test can still be using the scheduler when it is
    // stopped.
    void TearDown() override { PrivateCups::shutdown(); }
};

// Registered during static initialisation, before main runs the tests; gtest takes ownership of
// the environment object.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PrivateCupsEnvironment);

// cupsd and its administration tools live in sbin, which a plain PATH may lack.
std::string tool(const std::string& name) {
    // The first folder holding an executable with that name wins; if none does, the bare name is
    // returned unchanged.
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/"}) {
        if (access((dir + name).c_str(), X_OK) == 0) return dir + name;
    }
    return name;
}

void writeFile(const fs::path& path, const std::string& text, fs::perms perms) {
    // The temporary stream is flushed and closed at the end of this statement, so the permissions
    // are set on the complete file.
    std::ofstream(path) << text;
    fs::permissions(path, perms);
}

// A connect succeeds only once cupsd is listening on the socket file, which makes this the
// readiness probe. Each probe closes its descriptor.
bool accepting(const std::string& socketPath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most size-1 bytes are copied into the zeroed address, so the path always keeps a
    // terminating zero, even if it would be cut short.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void runOrThrow(const std::vector<std::string>& argv) {
    const ProcessResult result = runProcess(argv);
    if (result.exitCode != 0) throw std::runtime_error(argv.front() + " failed: " + result.output);
}

}  // namespace

// A failed start is stored in the static string and never retried: every later call returns
// nullptr with the same reason. After a success, failure stays empty and shared() is set, so the
// first condition skips the start.
PrivateCups* PrivateCups::instance(std::string& whyNot) {
    static std::string failure;
    if (!shared() && failure.empty()) {
        std::unique_ptr<PrivateCups> cups(new PrivateCups);
        failure = cups->start();
        // Only a scheduler that started is kept. A failed one is destroyed here, and its
        // destructor stops cupsd if a pid was left set, as after the socket timeout.
        if (failure.empty()) shared() = std::move(cups);
    }
    whyNot = failure;
    return shared().get();
}

void PrivateCups::shutdown() { shared().reset(); }

PrivateCups::~PrivateCups() {
    // pid_ is -1 when cupsd never started or was already reaped in start(), so no unrelated pid is
    // signalled. The blocking wait reaps the child before the temporary folder member is removed.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

std::string PrivateCups::start() {
    const fs::path root = dir_.path();
    const std::string execHelper = "/usr/lib/cups/daemon/cups-exec";
    // Returns a reason instead of throwing, so callers can skip their tests where CUPS is absent.
    if (access(execHelper.c_str(), X_OK) != 0) return "CUPS is not installed (" + execHelper + " is missing)";
    for (const char* sub :
         {"etc", "spool", "spool/tmp", "cache", "state", "log", "bin/backend", "bin/daemon", "jobs"}) {
        fs::create_directories(root / sub);
    }
    socket_ = (root / "cups.sock").string();
    // ServerBin below points at root/bin, so this link supplies the daemon helper cupsd expects in
    // its daemon subfolder.
    fs::create_symlink(execHelper, root / "bin/daemon/cups-exec");

    // Listening only on the socket file, with browsing and the web interface off, keeps the
    // scheduler away from the network.
    writeFile(root / "etc/cupsd.conf",
              "LogLevel warn\n"
              "Listen " +
                  socket_ +
                  "\n"
                  "Browsing No\n"
                  "BrowseLocalProtocols none\n"
                  "DefaultAuthType None\n"
                  "WebInterface No\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n",
              fs::perms::owner_read | fs::perms::owner_write);
    // Every folder and log the scheduler writes to is set inside the temporary root.
    writeFile(root / "etc/cups-files.conf",
              "ServerRoot " + (root / "etc").string() + "\n" + "RequestRoot " + (root / "spool").string() + "\n" +
                  "TempDir " + (root / "spool/tmp").string() + "\n" + "CacheDir " + (root / "cache").string() + "\n" +
                  "StateDir " + (root / "state").string() + "\n" + "ServerBin " + (root / "bin").string() + "\n" +
                  "ErrorLog " + (root / "log/error_log").string() + "\n" + "AccessLog " +
                  (root / "log/access_log").string() + "\n" + "PageLog " + (root / "log/page_log").string() + "\n" +
                  "Printcap " + (root / "state/printcap").string() + "\n",
              fs::perms::owner_read | fs::perms::owner_write);
    // The device: each job's bytes, options and name into the folder named by the device address.
    // Owner-only permissions make the scheduler run it as root, like the scheduler itself.
    writeFile(root / "bin/backend/capture",
              "#!/bin/sh\n"
              "[ $# -eq 0 ] && exit 0\n"
              "dir=\"${DEVICE_URI#capture:}\"\n"
              "cat ${6:+\"$6\"} > \"$dir/job-$1.tmp\" || exit 1\n"
              "printf '%s\\n' \"$5\" > \"$dir/job-$1.options\"\n"
              "printf '%s' \"$3\" > \"$dir/job-$1.title\"\n"
              "mv \"$dir/job-$1.tmp\" \"$dir/job-$1.pdf\"\n",
              fs::perms::owner_all);

    // With -f, cupsd stays in the foreground, so the pid returned here is cupsd itself and can be
    // waited on and signalled.
    pid_ = startProcess(
        {tool("cupsd"), "-f", "-c", (root / "etc/cupsd.conf").string(), "-s", (root / "etc/cups-files.conf").string()},
        (root / "log/cupsd.out").string());
    if (pid_ < 0) return "cupsd could not be started";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepting(socket_)) {
        int status = 0;
        // A child that has already exited is reaped here, so pid_ is cleared to keep the
        // destructor from signalling it again.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return "cupsd ended at once: " + readAll(root / "log/cupsd.out") + readAll(root / "log/error_log");
        }
        // On timeout pid_ stays set, and instance() destroying the object then terminates cupsd.
        if (std::chrono::steady_clock::now() > deadline) return "cupsd did not open its socket in 10 s";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Every libcups user of this process, the toolkit's printer support and the tools included.
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    // A destination named in these variables would take precedence over the private server's
    // default queue that makeDefault() sets.
    unsetenv("PRINTER");
    unsetenv("LPDEST");
    cupsSetServer(socket_.c_str());
    return {};
}

std::string PrivateCups::addQueue(const std::string& description) {
    // Numbers start at 1 and are never reused, which lets removeQueues() rebuild each name from
    // the counter alone.
    const std::string name = "test_queue_" + std::to_string(++queues_);
    const fs::path jobs = dir_.path() / "jobs" / name;
    fs::create_directories(jobs);
    // -E enables the queue and makes it accept jobs. The capture backend strips the "capture:"
    // prefix from the device URI to find the queue's own jobs folder.
    runOrThrow({tool("lpadmin"), "-p", name, "-E", "-v", "capture:" + jobs.string(), "-D", description});
    return name;
}

void PrivateCups::makeDefault(const std::string& queue) { runOrThrow({tool("lpadmin"), "-d", queue}); }

void PrivateCups::stopQueue(const std::string& queue) { runOrThrow({tool("cupsdisable"), queue}); }

void PrivateCups::refuseJobs(const std::string& queue) { runOrThrow({tool("cupsreject"), queue}); }

void PrivateCups::removeQueues() {
    // removed_ advances only after a delete succeeds, so if lpadmin fails and throws, a later call
    // resumes at that same queue.
    for (; removed_ < queues_; ++removed_) {
        runOrThrow({tool("lpadmin"), "-x", "test_queue_" + std::to_string(removed_ + 1)});
    }
}

std::size_t PrivateCups::jobCount(const std::string& queue) const {
    std::size_t count = 0;
    // Only .pdf files are counted. The backend writes job-N.tmp, then the options and title files,
    // and only then renames to .pdf, so a counted job has all three files.
    for (const auto& entry : fs::directory_iterator(dir_.path() / "jobs" / queue)) {
        if (entry.path().extension() == ".pdf") ++count;
    }
    return count;
}

std::string PrivateCups::jobFile(const std::string& queue, std::size_t index, const std::string& extension) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 10 ms for up to 10 s until job number index exists; on timeout the scheduler's
    // error log is included in the exception.
    while (jobCount(queue) <= index) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("no job " + std::to_string(index) + " on " + queue + ": " +
                                     readAll(dir_.path() / "log/error_log"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<long> ids;
    for (const auto& entry : fs::directory_iterator(dir_.path() / "jobs" / queue)) {
        // A stem such as "job-17" loses its four-letter "job-" prefix and gives 17. Sorting the
        // numbers puts job-9 before job-10, which string order would not, so index counts jobs by
        // ascending id.
        if (entry.path().extension() == ".pdf") ids.push_back(std::stol(entry.path().stem().string().substr(4)));
    }
    std::sort(ids.begin(), ids.end());
    return readAll(dir_.path() / "jobs" / queue / ("job-" + std::to_string(ids[index]) + extension));
}

std::string PrivateCups::job(const std::string& queue, std::size_t index) const {
    return jobFile(queue, index, ".pdf");
}

std::string PrivateCups::jobOptions(const std::string& queue, std::size_t index) const {
    return jobFile(queue, index, ".options");
}

std::string PrivateCups::jobName(const std::string& queue, std::size_t index) const {
    return jobFile(queue, index, ".title");
}

}  // namespace kavro::test
