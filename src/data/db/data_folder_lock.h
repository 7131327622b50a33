#pragma once

#include <string>

namespace kavro {

// An exclusive lock on a file in the data folder, held while the object lives: one running program
// per data folder. A second program would go on writing into a database that a restore replaced.
//
// flock() locks belong to the open file, not to the process, so a second lock in the same process
// is refused as well; the descriptor is close-on-exec, so a program started from this one (the
// updater) does not inherit it. The kernel drops the lock when the process ends, however it ends.
class DataFolderLock {
public:
    // Creates the lock file when missing (mode 0600) and locks it without waiting; when another
    // program holds it, refuses with "Программа уже запущена на этом компьютере".
    explicit DataFolderLock(const std::string& lockFile);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace kavro
