#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

    explicit UpdateInstaller(Platform platform);

    // Runs every step up to starting the script, then quits. A refusal (a Russian sentence) leaves
    // the installed program as it was and the program running.
    void install(const std::filesystem::path& workFolder, const std::filesystem::path& package);

    // The install script; its paths come only as arguments: the process to wait for, the new
    // bundle, the bundle to replace and the log file.
    static const char* scriptText();

private:
    void unpack(const std::filesystem::path& package, const std::filesystem::path& into);
    static std::filesystem::path onlyBundleIn(const std::filesystem::path& folder);
    std::filesystem::path runningBundle() const;

    Platform platform_;
};

}  // namespace kavro
