#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace kavro::test {

struct ProcessResult {
    // The exit code; -1 when the program could not be run or was killed.
    int exitCode = -1;
    // Standard output and standard error together.
    std::string output;
};

// Runs a program found on PATH without a shell and waits for it.
ProcessResult runProcess(const std::vector<std::string>& argv);

// Starts a program in the background with its output going to the log file; it receives
// SIGTERM if this process dies first. Returns its pid, or -1.
pid_t startProcess(const std::vector<std::string>& argv, const std::string& logFile);

}  // namespace kavro::test
