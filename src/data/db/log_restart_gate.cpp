#include "data/db/log_restart_gate.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace kavro {

std::shared_ptr<LogRestartGate> LogRestartGate::of(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<LogRestartGate>> gates;
    std::error_code failed;
    std::string key = std::filesystem::weakly_canonical(path, failed).string();
    if (failed) key = path;
    const std::lock_guard lock(mutex);
    for (auto it = gates.begin(); it != gates.end();) {
        it = it->second.expired() ? gates.erase(it) : std::next(it);
    }
    std::weak_ptr<LogRestartGate>& held = gates[key];
    std::shared_ptr<LogRestartGate> gate = held.lock();
    if (!gate) {
        gate = std::make_shared<LogRestartGate>();
        held = gate;
    }
    return gate;
}

void LogRestartGate::nearStartingOver(bool near) {
    {
        const std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        toldAt_ = now;
        if (near == near_) return;
        near_ = near;
        if (near) nearSince_ = now;
    }
    if (!near) started_.notify_all();
}

void LogRestartGate::waitBeforeReading() {
    std::unique_lock lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Only a commit starts the log over: with none for a while, there is nothing to wait for.
    if (!near_ || now >= toldAt_ + longestHeld) return;
    if (now >= nearSince_ + longestHeld) {
        // Held that long and not started over yet: the readers go on for as long, then wait again.
        if (now < nearSince_ + 2 * longestHeld) return;
        nearSince_ = now;
    }
    started_.wait_until(lock, nearSince_ + longestHeld, [this] { return !near_; });
}

}  // namespace kavro
