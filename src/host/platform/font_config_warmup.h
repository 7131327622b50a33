#pragma once

#include <thread>

namespace kavro {

// Reads the system's font configuration on a thread of its own while the toolkit's application
// is made, so that the first text the window measures does not parse it on the UI thread (tens
// of milliseconds of the start, before the window's first frame). Whichever thread gets there
// first reads it; the other finds it read. Does nothing where fonts are not configured this way.
class FontConfigWarmup {
public:
    FontConfigWarmup();
    // Waits for the reading, if it still runs.
    ~FontConfigWarmup();
    FontConfigWarmup(const FontConfigWarmup&) = delete;
    FontConfigWarmup& operator=(const FontConfigWarmup&) = delete;

private:
    std::thread thread_;
};

}  // namespace kavro
