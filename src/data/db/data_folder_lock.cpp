#include "data/db/data_folder_lock.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kavro {

DataFolderLock::DataFolderLock(const std::string& lockFile) {
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        throw std::filesystem::filesystem_error("cannot open the lock file", lockFile,
                                                std::error_code(errno, std::generic_category()));
    }
    int rc = 0;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        if (error == EWOULDBLOCK) throw std::runtime_error("Программа уже запущена на этом компьютере");
        throw std::filesystem::filesystem_error("cannot lock the data folder", lockFile,
                                                std::error_code(error, std::generic_category()));
    }
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace kavro
