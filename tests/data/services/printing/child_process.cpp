/*
 * Runs external programs for tests in two ways, both through fork and execvp with the argument
 * list turned into a C array by argumentVector. runProcess sends the child's standard output and
 * error into one pipe, reads it to end of file, then reaps the child for its exit code.
 * startProcess leaves the child running with its output in a log file, its input from /dev/null,
 * and SIGTERM due when the parent dies; the caller must reap it.
 */
#include "child_process.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kavro::test {

namespace {

// The pointers alias the caller's strings, so the array is valid only while argv lives unchanged;
// execvp needs the trailing nullptr.
std::vector<char*> argumentVector(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return args;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv) {
    ProcessResult result;
    int pipeFds[2];
    // O_CLOEXEC keeps the pipe from leaking into exec'd programs; the dup2 copies on 1 and 2 do
    // not carry the flag and survive exec.
    if (argv.empty() || pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    const std::vector<char*> args = argumentVector(argv);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        execvp(args[0], args.data());
        // 127 marks a failed exec; _exit skips the forked copy of the parent's destructors and
        // buffers.
        _exit(127);
    }
    // Without closing this write end the read loop would never see end of file.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return result;
    }
    char buffer[65536];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            result.output.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    int status = 0;
    // Retried on EINTR so the child is always reaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

pid_t startProcess(const std::vector<std::string>& argv, const std::string& logFile) {
    if (argv.empty()) return -1;
    const std::vector<char*> args = argumentVector(argv);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent dying before prctl would leave the child with no death signal, so it quits.
        if (getppid() != parent) _exit(1);
        const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0) dup2(nothing, STDIN_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

}  // namespace kavro::test
