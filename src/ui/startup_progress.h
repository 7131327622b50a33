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
    // Told what a step does, in the user's words, before it runs.
    std::function<void(const std::string& doing)> shown;

    // Enters the step; one with something to tell the user tells it first.
    void begin(std::string name, const std::string& doing = {}) {
        step = std::move(name);
        if (!doing.empty() && shown) shown(doing);
    }
};

}  // namespace kavro
