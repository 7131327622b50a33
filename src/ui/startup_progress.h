#pragma once

#include <functional>
#include <string>
#include <utility>

namespace kavro {

// How far start-up got: the step under way and, once known, the database file being opened, for
// the failure screen's technical details; and whoever shows the user what start-up is doing.
struct StartupProgress {
    std::string step;
    std::string databasePath;
    // Told what a step does, in the user's words, before it runs; from any thread.
    std::function<void(const std::string& doing)> shown;
    // Runs the work on a thread of its own while the window goes on taking its events, and passes
    // on what the work throws. Without it the work runs on the caller's thread.
    std::function<void(const std::function<void()>& work)> aside;

    // Enters the step; one with something to tell the user tells it first.
    void begin(std::string name, const std::string& doing = {}) {
        step = std::move(name);
        tell(doing);
    }
    // Tells what the step under way is doing now, from whichever thread does it.
    void tell(const std::string& doing) const {
        if (!doing.empty() && shown) shown(doing);
    }
    // Runs the long work of the step under way off the UI thread (see `aside`).
    void runAside(const std::function<void()>& work) const {
        if (aside) {
            aside(work);
        } else {
            work();
        }
    }
};

}  // namespace kavro
