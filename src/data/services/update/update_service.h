#pragma once

#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QString>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "data/services/update/disk_room.h"
#include "data/services/update/update_manifest.h"
#include "data/services/update/zip_unpacker.h"

namespace kavro {

class UpdateInstaller;

// Keeps the installed program current: reads the vendor's manifest over https, downloads the
// package with progress while computing its digest, accepts it only when size and SHA-256 match,
// and hands it to the installer. Lives on the UI thread; every step is an asynchronous wait, and
// each call ends in exactly one of its callbacks.
class UpdateService {
public:
    using Failed = std::function<void(std::exception_ptr)>;
    using Progress = std::function<void(double)>;

    struct Options {
        // The manifest's address: a program setting, https only.
        QString manifestUrl;
        // The product page when the manifest names none.
        std::string defaultWebsite;
        // The TLS settings of every request: the system's authorities unless a test hands its own.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        std::chrono::milliseconds manifestTimeout{std::chrono::seconds(12)};
        std::chrono::milliseconds headTimeout{std::chrono::seconds(20)};
        std::chrono::milliseconds idleTimeout{std::chrono::seconds(45)};
        // No package is larger; one of unknown size stops here.
        std::int64_t maxPackageBytes = std::int64_t{512} * 1024 * 1024;
        // The room a download or an unpacking must leave free on its disk.
        std::int64_t keepFreeBytes = static_cast<std::int64_t>(DiskRoom::keptFree);
        // The unpacking's size and time limits; its room is keepFreeBytes.
        ZipUnpacker::Limits unpacking;
        // Where the private working folders go; the system's temporary folder when empty.
        QString temporaryRoot;
    };

    UpdateService(Options options, UpdateInstaller& installer);
    ~UpdateService();
    UpdateService(const UpdateService&) = delete;
    UpdateService& operator=(const UpdateService&) = delete;

    void checkForUpdates(std::function<void(AppUpdateInfo)> done, Failed failed);
    bool isNewerVersion(const std::string& version) const { return UpdateManifest::isNewer(version); }
    // The maker's product page, where a manifest names no page of its own.
    const std::string& defaultWebsite() const { return options_.defaultWebsite; }
    // The verified package file, in a new working folder of its own (mode 0700).
    void download(const AppUpdateInfo& info, Progress progress, std::function<void(std::string)> done, Failed failed);
    // download, then the installation, which ends the program; comes back only through `failed`.
    void installAndRestart(const AppUpdateInfo& info, Progress progress, Failed failed);
    void dispose();

private:
    Options options_;
    UpdateInstaller& installer_;
    QNetworkAccessManager network_;
};

}  // namespace kavro
