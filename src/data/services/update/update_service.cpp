/*
 * Talks to the update server over https with Qt's network client, every callback running on the
 * event loop. `checkForUpdates` fetches the manifest under a timeout and a size cap and parses it.
 * `download` streams the package into a fresh private folder. It hashes as it writes and stops on
 * a wrong status, an oversize body, a full disk, a missed head deadline or an idle pause.
 * `installAndRestart` chains a finished download into the installer and clears the folder if
 * installation is refused. A shared flag, or a shared Transfer, keeps a timeout, a cut-off and the
 * finish from all reporting.
 */
#include "data/services/update/update_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <memory>

#include <sys/stat.h>

#include "core/errors/format_exception.h"
#include "data/services/update/disk_room.h"
#include "data/services/update/update_installer.h"

namespace kavro {

namespace {

// The same test as `isHttpsAddress`, made on a QUrl that has already been parsed.
bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

QNetworkRequest requestFor(const QUrl& url, const QSslConfiguration& tls, const char* accept) {
    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    // https may redirect to https only; a plain-http hop is refused by the client.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("accept", accept);
    return request;
}

std::exception_ptr networkError(QNetworkReply& reply) {
    return std::make_exception_ptr(
        FormatException("Нет связи с сервером обновлений: " + reply.errorString().toStdString()));
}

std::exception_ptr timedOut() {
    return std::make_exception_ptr(FormatException("Сервер обновлений не ответил вовремя"));
}

// 0 when no HTTP answer arrived at all. That tells a connection failure apart from an error status
// such as 404.
int statusOf(QNetworkReply& reply) { return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

constexpr const char* kTooLarge = "Файл обновления слишком большой";
// What the network client may hold of a download that has not been written yet: it stops reading
// from the server while this much waits, so memory stays flat whatever the package's size.
constexpr qint64 kReadBuffer = 1024 * 1024;

std::exception_ptr refusal(const std::string& text) { return std::make_exception_ptr(FormatException(text)); }

// One download in flight: the file, the running digest and the limits, torn down once it ends.
// Its working folder goes with it unless the package was handed on.
struct Transfer {
    // Becomes null by itself if the reply has already been deleted.
    QPointer<QNetworkReply> reply;
    QString folder;
    QFile file;
    QCryptographicHash digest{QCryptographicHash::Sha256};
    QTimer deadline;
    // Bytes accepted and written so far.
    std::int64_t received = 0;
    // The announced size, else the Content-Length; 0 while unknown, and then no progress is
    // reported.
    std::int64_t expected = 0;
    // The most bytes accepted: the manifest's size, else the service's maximum package size.
    std::int64_t limit = 0;
    // The status and length are examined once, on the first data or at the finish.
    bool headSeen = false;
    // Set once the outcome has been reported; every later signal returns early.
    bool finished = false;
    // Set only on success, so the package file and its folder survive for the installer.
    bool handedOver = false;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() {
        if (!handedOver) discard();
    }
    // A refused or broken package is of no use: it must not fill the temporary folder.
    void discard() {
        file.close();
        if (!folder.isEmpty()) QDir(folder).removeRecursively();
        folder.clear();
    }
};

}  // namespace

UpdateService::UpdateService(Options options, UpdateInstaller& installer)
    : options_(std::move(options)), installer_(installer) {}

UpdateService::~UpdateService() = default;

// Drops the network client's cached connections.
void UpdateService::dispose() { network_.clearAccessCache(); }

void UpdateService::checkForUpdates(std::function<void(AppUpdateInfo)> done, Failed failed) {
    const QUrl url(options_.manifestUrl);
    // An empty address gets its own message, apart from one that is not https.
    if (options_.manifestUrl.isEmpty()) {
        failed(std::make_exception_ptr(FormatException("Адрес сервера обновлений не задан")));
        return;
    }
    if (!isHttps(url)) {
        failed(std::make_exception_ptr(FormatException("Адрес сервера обновлений должен начинаться с https://")));
        return;
    }
    QNetworkRequest request = requestFor(url, options_.tls, "application/json");
    // Asks caches on the way for a fresh copy, so an old manifest does not hide a release.
    request.setRawHeader("cache-control", "no-cache");
    QNetworkReply* reply = network_.get(request);
    // Shared with the finish handler so it can be stopped there. Its timeout connection uses the
    // reply as context and goes with it.
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    auto ended = std::make_shared<bool>(false);
    QObject::connect(timer.get(), &QTimer::timeout, reply, [reply, ended, failed] {
        if (*ended) return;
        *ended = true;
        // Aborting emits `finished`, which then returns because `ended` is already set.
        reply->abort();
        failed(timedOut());
    });
    timer->start(options_.manifestTimeout);
    // Copied, so the finish handler holds no pointer into this service.
    const std::string website = options_.defaultWebsite;
    // The manifest is small; a server that sends more is cut off rather than read into memory.
    constexpr qint64 manifestLimit = 1024 * 1024;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, ended, failed] {
        // Counts what waits unread; nothing is read before the finish. 1 MiB plus one byte pending
        // is cut off.
        if (*ended || reply->bytesAvailable() <= manifestLimit) return;
        *ended = true;
        reply->abort();
        failed(std::make_exception_ptr(FormatException("Неверный формат файла обновления")));
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, timer, ended, done, failed, website] {
        reply->deleteLater();
        timer->stop();
        if (*ended) return;
        *ended = true;
        // An error with no HTTP status is a connection failure. An error with a status, such as
        // 404, falls through to the status message instead.
        if (reply->error() != QNetworkReply::NoError && statusOf(*reply) == 0) {
            failed(networkError(*reply));
            return;
        }
        const int status = statusOf(*reply);
        if (status != 200) {
            failed(std::make_exception_ptr(FormatException("Сервер обновлений ответил " + std::to_string(status))));
            return;
        }
        try {
            // Refusals from `parse`, and anything `done` throws, go to `failed`.
            done(UpdateManifest::parse(reply->readAll().toStdString(), website));
        } catch (...) {
            failed(std::current_exception());
        }
    });
}

void UpdateService::download(const AppUpdateInfo& info, Progress progress, std::function<void(std::string)> done,
                             Failed failed) {
    if (!info.canInstall() || !info.package) {
        failed(refusal("Установщик для этой системы ещё не опубликован"));
        return;
    }
    const UpdateArtifact package = *info.package;
    // An announced size above the maximum is refused before any request is made.
    if (package.size > options_.maxPackageBytes) {
        failed(refusal(kTooLarge));
        return;
    }
    const auto keepFree = static_cast<std::uint64_t>(options_.keepFreeBytes);

    // A private folder of its own: the package and the script must not be swapped by another user.
    const QString root = options_.temporaryRoot.isEmpty() ? QDir::tempPath() : options_.temporaryRoot;
    // The version and the millisecond clock give each download a name of its own.
    const QString folder = QDir(root).filePath(QStringLiteral("kavro-update-%1-%2")
                                                   .arg(QString::fromStdString(info.latestVersion))
                                                   .arg(QDateTime::currentMSecsSinceEpoch()));
    std::error_code error;
    // An error here is left to the room check or to `mkdir` to report.
    std::filesystem::create_directories(root.toStdString(), error);
    try {
        // With no announced size this checks only the reserve: 0 bytes plus `keepFree`.
        DiskRoom::require(root.toStdString(), static_cast<std::uint64_t>(package.size), keepFree);
    } catch (...) {
        failed(std::current_exception());
        return;
    }
    // `mkdir` fails when the path already exists, so a folder made beforehand is never reused.
    if (::mkdir(folder.toLocal8Bit().constData(), 0700) != 0) {
        failed(refusal("Не удалось создать папку для обновления"));
        return;
    }

    auto transfer = std::make_shared<Transfer>();
    transfer->folder = folder;
    transfer->file.setFileName(QDir(folder).filePath(QStringLiteral("update.zip")));
    if (!transfer->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        transfer->discard();
        failed(refusal("Не удалось создать файл обновления"));
        return;
    }
    // A manifest size of 5,000,000 caps the body at 5,000,000 bytes; a size of 0 falls back to
    // `maxPackageBytes`.
    transfer->limit = package.size > 0 ? package.size : options_.maxPackageBytes;
    transfer->expected = package.size;

    QNetworkRequest request = requestFor(QUrl(QString::fromStdString(package.url)), options_.tls, "application/zip");
    // The package is compressed already; a compressed transfer would only be unpacked in memory.
    request.setRawHeader("accept-encoding", "identity");
    QNetworkReply* reply = network_.get(request);
    reply->setReadBufferSize(kReadBuffer);
    transfer->reply = reply;
    transfer->deadline.setSingleShot(true);

    // Ends the transfer once: closes the file, takes away what it wrote, then calls the one callback.
    auto fail = [transfer, failed](std::exception_ptr why) {
        if (transfer->finished) return;
        transfer->finished = true;
        transfer->deadline.stop();
        // The reply may already be gone when the deadline fires after deletion was queued.
        if (transfer->reply) {
            transfer->reply->abort();
            transfer->reply->deleteLater();
        }
        transfer->discard();
        failed(why);
    };
    // The reply as context drops this connection once the reply is destroyed.
    QObject::connect(&transfer->deadline, &QTimer::timeout, reply, [fail] { fail(timedOut()); });
    // The first deadline covers waiting for the head; `onHead` and each chunk restart it with the
    // idle timeout.
    transfer->deadline.start(options_.headTimeout);

    const std::chrono::milliseconds idle = options_.idleTimeout;
    auto onHead = [transfer, reply, fail, idle, keepFree] {
        // After the first call it only reports whether the transfer is still alive.
        if (transfer->headSeen || transfer->finished) return true;
        transfer->headSeen = true;
        const int status = statusOf(*reply);
        if (status != 200) {
            fail(refusal("Не удалось скачать обновление (" + std::to_string(status) + ")"));
            return false;
        }
        // Without an announced size, the Content-Length bounds the download and gets its own
        // disk-room check. A missing or zero length leaves `expected` at 0.
        if (transfer->expected <= 0) {
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (length > transfer->limit) {
                fail(refusal(kTooLarge));
                return false;
            }
            if (length > 0) {
                transfer->expected = length;
                try {
                    DiskRoom::require(transfer->folder.toStdString(), static_cast<std::uint64_t>(length), keepFree);
                } catch (...) {
                    fail(std::current_exception());
                    return false;
                }
            }
        }
        // From here on only the pause between chunks is timed.
        transfer->deadline.start(idle);
        return true;
    };
    // Appends what has arrived; false once the transfer has failed.
    auto consume = [transfer, reply, fail, onHead, progress, idle, announced = package.size > 0] {
        if (transfer->finished || !onHead()) return false;
        const QByteArray chunk = reply->readAll();
        // An empty read is not an error; the transfer waits for more.
        if (chunk.isEmpty()) return true;
        transfer->received += chunk.size();
        // More than was announced, or than any package may be: stop before it fills the disk.
        if (transfer->received > transfer->limit) {
            fail(refusal(announced ? "Сервер передал больше данных, чем объявлено в файле обновления" : kTooLarge));
            return false;
        }
        // A short write with ResourceError is taken as a full disk and gets the disk-room refusal.
        if (transfer->file.write(chunk) != chunk.size()) {
            fail(refusal(transfer->file.error() == QFileDevice::ResourceError ? DiskRoom::refusal
                                                                              : "Не удалось записать файл обновления"));
            return false;
        }
        // Only bytes that reached the file are hashed, so the digest covers exactly the saved
        // package.
        transfer->digest.addData(chunk);
        transfer->deadline.start(idle);
        // For example, 3 MiB received of 12 MiB expected reports 0.25; the clamp keeps a longer
        // body from passing 1.0.
        if (transfer->expected >= 1 && progress) {
            progress(std::clamp(static_cast<double>(transfer->received) / static_cast<double>(transfer->expected), 0.0,
                                1.0));
        }
        return true;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [consume] { consume(); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [transfer, reply, fail, consume, done, progress, package] {
        if (transfer->finished) return;
        // Checked before reading, so a connection that never produced a response fails as a
        // network error.
        if (reply->error() != QNetworkReply::NoError && statusOf(*reply) == 0) {
            fail(networkError(*reply));
            return;
        }
        // Reads the last bytes and runs the head check if no `readyRead` came before the finish.
        if (!consume()) return;
        // A 200 response whose body broke off mid-way ends here.
        if (reply->error() != QNetworkReply::NoError) {
            fail(networkError(*reply));
            return;
        }
        // A failed flush is treated as a full disk.
        if (!transfer->file.flush()) {
            fail(refusal(DiskRoom::refusal));
            return;
        }
        const QByteArray digest = transfer->digest.result().toHex();
        const char* problem = nullptr;
        // Only an announced size is compared exactly; otherwise the digest alone decides.
        if (package.size > 0 && transfer->received != package.size) {
            problem = "Обновление скачалось не полностью";
        } else if (digest.isEmpty()) {
            problem = "Не удалось проверить обновление";
        } else if (digest.toStdString() != package.sha256) {
            problem = "Контрольная сумма обновления не совпала. Установка отменена.";
        }
        if (problem) {
            fail(refusal(problem));
            return;
        }
        // Marked finished and handed over before `done`, so no later signal reports again and the
        // folder stays.
        transfer->finished = true;
        transfer->deadline.stop();
        transfer->file.close();
        transfer->handedOver = true;
        reply->deleteLater();
        if (progress) progress(1.0);
        done(transfer->file.fileName().toStdString());
    });
}

void UpdateService::installAndRestart(const AppUpdateInfo& info, Progress progress, Failed failed) {
    ZipUnpacker::Limits limits = options_.unpacking;
    // The unpacking keeps the same reserve the download kept.
    limits.keepFreeBytes = static_cast<std::uint64_t>(options_.keepFreeBytes);
    download(
        info, std::move(progress),
        [this, failed, limits](std::string packagePath) {
            // The download's own private folder, which also receives the script and its log.
            const std::filesystem::path folder = std::filesystem::path(packagePath).parent_path();
            installer_.install(folder, packagePath, limits, [failed, folder](std::exception_ptr error) {
                // A refused installation leaves nothing behind; a started one keeps its folder,
                // where the script and its log live.
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
                failed(error);
            });
        },
        failed);
}

}  // namespace kavro
