#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace kavro {

// Lets a long write-ahead log start over through a run of commits. The log starts over only at
// a commit that finds no reader in it, and the program's background readers (the screens' reads,
// the search index's catch-up) take turns closely enough through such a run that the moment
// hardly ever comes. So once a long log is nearly copied whole, a background reader about to take
// a snapshot of the file waits for it to start over, `longestHeld` at most, and as long again
// after the readers have gone on for that long, while commits come; a reader already in it goes
// on. The writer never waits for it. One gate for each file in the process.
class LogRestartGate {
public:
    static constexpr std::chrono::milliseconds longestHeld{50};

    // The gate of the file at `path`, shared by everyone who asks for that file.
    static std::shared_ptr<LogRestartGate> of(const std::string& path);

    // The writer's side, after each commit: whether a long log is nearly copied whole.
    void nearStartingOver(bool near);
    // A background reader's side, before it takes a snapshot.
    void waitBeforeReading();

private:
    std::mutex mutex_;
    std::condition_variable started_;
    bool near_ = false;
    std::chrono::steady_clock::time_point nearSince_;
    // The writer's last word, at its last commit.
    std::chrono::steady_clock::time_point toldAt_;
};

}  // namespace kavro
