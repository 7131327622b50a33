#pragma once

#include <string>

namespace kavro {

// An exclusive lock on the data folder, held while the object lives: one running program per data
// folder. A second program would go on writing into a database that a restore replaced.
//
// The folder itself is locked: unlike a lock file, it cannot be deleted while the database is in
// it, so removing kavro.lock never lets a second program in. kavro.lock is locked as well, since
// earlier releases lock only that file. flock() locks belong to the open file, not to the process,
// so a second lock in the same process is refused too; the descriptors are close-on-exec, so a
// program started from this one (the updater) does not inherit them. The kernel drops the locks
// when the process ends, however it ends.
class DataFolderLock {
public:
    // Locks the folder and its lock file (created when missing, mode 0600) without waiting; when
    // another program holds either, refuses with "Программа уже запущена на этом компьютере".
    DataFolderLock(const std::string& folder, const std::string& lockFile);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    int folderFd_ = -1;
    int fileFd_ = -1;
};

}  // namespace kavro
