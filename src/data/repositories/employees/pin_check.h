#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kavro {

// A typed PIN and the stored hashes of the active employees it is to be checked against, lowest
// id first, as EmployeesRepository::beginLogin read them. The check is the slow part of a login
// (one Argon2id verification per employee) and touches no database, so it may run on any thread.
class PinCheck {
public:
    PinCheck(std::string pin, std::vector<std::pair<std::int64_t, std::string>> candidates)
        : pin_(std::move(pin)), candidates_(std::move(candidates)) {}

    const std::string& pin() const { return pin_; }
    // The lowest id whose hash matches the PIN; none when no hash does.
    std::optional<std::int64_t> matchingEmployee() const;
    // The hash the employee's match was made against.
    const std::string* hashOf(std::int64_t employeeId) const;

private:
    std::string pin_;
    std::vector<std::pair<std::int64_t, std::string>> candidates_;
};

}  // namespace kavro
