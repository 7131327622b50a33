#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <thread>

#include "data/services/database/database_service.h"

namespace kavro {

// Checks the database file for damage on a thread and a read-only connection of its own, and
// hands what it found (the sentence for the owner, empty when the file is sound) to `found` on
// the UI thread. A large file takes seconds to check: on the reads' worker the check would hold
// up every listing the screens ask for meanwhile. A restore of the file, or the end of this
// object, stops it, and nothing is handed over then.
class IntegrityCheckAside : public QObject {
    Q_OBJECT
public:
    IntegrityCheckAside(DatabaseService& database, std::function<void(const std::string&)> found,
                        QObject* parent = nullptr);
    ~IntegrityCheckAside() override;
    IntegrityCheckAside(const IntegrityCheckAside&) = delete;
    IntegrityCheckAside& operator=(const IntegrityCheckAside&) = delete;

private:
    void stop();

    DatabaseService& database_;
    int replacingListener_ = 0;
    DatabaseService::CheckStop stop_;
    std::thread thread_;
};

}  // namespace kavro
