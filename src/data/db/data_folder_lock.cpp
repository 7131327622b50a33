/*
 * Takes non-blocking exclusive flock() locks on the data folder and then on the lock file, and
 * keeps both descriptors open until destruction.
 */
#include "data/db/data_folder_lock.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kavro {

namespace {

// Opens the path and locks it without waiting; returns the descriptor.
int openLocked(const std::string& path, int flags, const char* what) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::filesystem::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
    }
    int rc = 0;
    // An interrupting signal retries the call, so only a real refusal counts.
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // errno is saved first, since close() may overwrite it.
        const int error = errno;
        ::close(fd);
        // EWOULDBLOCK means another open file holds the lock, so the program is taken as already
        // running.
        if (error == EWOULDBLOCK) throw std::runtime_error("Программа уже запущена на этом компьютере");
        throw std::filesystem::filesystem_error("cannot lock the data folder", path,
                                                std::error_code(error, std::generic_category()));
    }
    return fd;
}

}  // namespace

DataFolderLock::DataFolderLock(const std::string& folder, const std::string& lockFile) {
    folderFd_ = openLocked(folder, O_RDONLY | O_DIRECTORY, "cannot open the data folder");
    // If the lock file fails, the folder's descriptor is closed before rethrowing, because a
    // constructor that throws runs no destructor.
    try {
        fileFd_ = openLocked(lockFile, O_RDWR | O_CREAT, "cannot open the lock file");
    } catch (...) {
        ::close(folderFd_);
        throw;
    }
}

DataFolderLock::~DataFolderLock() {
    if (fileFd_ >= 0) ::close(fileFd_);
    if (folderFd_ >= 0) ::close(folderFd_);
}

}  // namespace kavro
