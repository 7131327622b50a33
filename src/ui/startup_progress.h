#pragma once

#include <string>

namespace kavro {

// How far start-up got, for the failure screen's technical details: the step under way and,
// once known, the database file being opened.
struct StartupProgress {
    std::string step;
    std::string databasePath;
};

}  // namespace kavro
