/*
 * Makes a uniquely named folder under the system temporary directory and removes it with its
 * contents; ScopedEnv sets or removes an environment variable and restores its earlier value or
 * absence at its end.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace kavro::test {

TempDir::TempDir(const std::string& prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six trailing X characters in place, so tmpl holds the created path
    // afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        hadOld_ = true;
        old_ = old;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
    // Makes the C library read TZ again, so a changed time zone takes effect at once.
    tzset();
}

ScopedEnv::~ScopedEnv() {
    if (hadOld_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
    tzset();
}

}  // namespace kavro::test
