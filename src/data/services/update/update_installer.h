#pragma once

#include <QObject>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "data/services/update/zip_unpacker.h"

namespace kavro {

// Puts a downloaded, verified package in place of the installed program: unpacks it, finds the one
// bundle in it and the running one, and hands the swap to a detached script that waits for this
// process to end. On macOS the bundle is the ".app" package; elsewhere a folder named like one that
// holds the executable stands in for it, and the same steps run with the system's own tools.
class UpdateInstaller {
public:
    struct Platform {
        // The running executable, inside the installed bundle.
        std::string executablePath;
        std::int64_t processId = 0;
        // Starts a program detached from this one, its arguments passed as they are (no shell
        // command line); false when it could not be started.
        std::function<bool(const std::string& program, const std::vector<std::string>& arguments)> startDetached;
        // Ends the program with exit code 0.
        std::function<void()> quit;
    };

    using Failed = std::function<void(std::exception_ptr)>;

    explicit UpdateInstaller(Platform platform);
    ~UpdateInstaller();
    UpdateInstaller(const UpdateInstaller&) = delete;
    UpdateInstaller& operator=(const UpdateInstaller&) = delete;

    // Runs every step up to starting the script, then quits. Unpacking and checking the unpacked
    // tree run on a thread of their own, so the call comes back at once; the rest runs on the
    // calling thread's event loop. A refusal (a Russian sentence) reaches `failed` there and leaves
    // the installed program as it was and the program running.
    void install(const std::filesystem::path& workFolder, const std::filesystem::path& package,
                 const ZipUnpacker::Limits& limits, Failed failed);

    // The install script; its paths come only as arguments: the process to wait for, the new
    // bundle, the bundle to replace and the log file.
    static const char* scriptText();

private:
    // The steps after unpacking: the running bundle, the rights, the script and its start.
    void handOver(const std::filesystem::path& workFolder, const std::filesystem::path& newBundle);
    static std::filesystem::path onlyBundleIn(const std::filesystem::path& folder);
    std::filesystem::path runningBundle() const;

    Platform platform_;
    // Receives the unpacking's result on the installer's thread; gone, with whatever it was still
    // to receive, once the installer is.
    QObject context_;
    // Destroyed first: a running unpacking is asked to stop and waited for.
    std::jthread unpacking_;
};

}  // namespace kavro
