#pragma once

#include <string>
#include <utility>

namespace kavro {

// What a restore did: the copy of the replaced database and the versions before and after.
class RestoreReport {
public:
    RestoreReport(std::string safetyCopy, int backupVersion, int schemaVersion)
        : safetyCopy_(std::move(safetyCopy)), backupVersion_(backupVersion), schemaVersion_(schemaVersion) {}

    // Path of the "before-restore" copy of the database that was replaced.
    const std::string& safetyCopy() const { return safetyCopy_; }
    // Schema version of the backup as found.
    int backupVersion() const { return backupVersion_; }
    // Schema version of the database after the restore and its migrations.
    int schemaVersion() const { return schemaVersion_; }

    friend bool operator==(const RestoreReport&, const RestoreReport&) = default;

private:
    std::string safetyCopy_;
    int backupVersion_;
    int schemaVersion_;
};

}  // namespace kavro
