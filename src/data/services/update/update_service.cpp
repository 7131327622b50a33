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
#include "data/services/update/update_installer.h"

namespace kavro {

namespace {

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

int statusOf(QNetworkReply& reply) { return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

// One download in flight: the file, the running digest and the limits, torn down once it ends.
struct Transfer {
    QPointer<QNetworkReply> reply;
    QFile file;
    QCryptographicHash digest{QCryptographicHash::Sha256};
    QTimer deadline;
    std::int64_t received = 0;
    std::int64_t expected = 0;
    std::int64_t limit = 0;
    bool headSeen = false;
    bool finished = false;
};

}  // namespace

UpdateService::UpdateService(Options options, UpdateInstaller& installer)
    : options_(std::move(options)), installer_(installer) {}

UpdateService::~UpdateService() = default;

void UpdateService::dispose() { network_.clearAccessCache(); }

void UpdateService::checkForUpdates(std::function<void(AppUpdateInfo)> done, Failed failed) {
    const QUrl url(options_.manifestUrl);
    if (options_.manifestUrl.isEmpty()) {
        failed(std::make_exception_ptr(FormatException("Адрес сервера обновлений не задан")));
        return;
    }
    if (!isHttps(url)) {
        failed(std::make_exception_ptr(FormatException("Адрес сервера обновлений должен начинаться с https://")));
        return;
    }
    QNetworkRequest request = requestFor(url, options_.tls, "application/json");
    request.setRawHeader("cache-control", "no-cache");
    QNetworkReply* reply = network_.get(request);
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    auto ended = std::make_shared<bool>(false);
    QObject::connect(timer.get(), &QTimer::timeout, reply, [reply, ended, failed] {
        if (*ended) return;
        *ended = true;
        reply->abort();
        failed(timedOut());
    });
    timer->start(options_.manifestTimeout);
    const std::string website = options_.defaultWebsite;
    // The manifest is small; a server that sends more is cut off rather than read into memory.
    constexpr qint64 manifestLimit = 1024 * 1024;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, ended, failed] {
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
            done(UpdateManifest::parse(reply->readAll().toStdString(), website));
        } catch (...) {
            failed(std::current_exception());
        }
    });
}

void UpdateService::download(const AppUpdateInfo& info, Progress progress, std::function<void(std::string)> done,
                             Failed failed) {
    if (!info.canInstall() || !info.package) {
        failed(std::make_exception_ptr(FormatException("Установщик для этой системы ещё не опубликован")));
        return;
    }
    const UpdateArtifact package = *info.package;

    // A private folder of its own: the package and the script must not be swapped by another user.
    const QString root = options_.temporaryRoot.isEmpty() ? QDir::tempPath() : options_.temporaryRoot;
    const QString folder = QDir(root).filePath(QStringLiteral("kavro-update-%1-%2")
                                                   .arg(QString::fromStdString(info.latestVersion))
                                                   .arg(QDateTime::currentMSecsSinceEpoch()));
    std::error_code error;
    std::filesystem::create_directories(root.toStdString(), error);
    if (::mkdir(folder.toLocal8Bit().constData(), 0700) != 0) {
        failed(std::make_exception_ptr(FormatException("Не удалось создать папку для обновления")));
        return;
    }

    auto transfer = std::make_shared<Transfer>();
    transfer->file.setFileName(QDir(folder).filePath(QStringLiteral("update.zip")));
    if (!transfer->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failed(std::make_exception_ptr(FormatException("Не удалось создать файл обновления")));
        return;
    }
    transfer->limit = package.size > 0 ? std::min(package.size, options_.maxPackageBytes) : options_.maxPackageBytes;
    transfer->expected = package.size;

    QNetworkReply* reply =
        network_.get(requestFor(QUrl(QString::fromStdString(package.url)), options_.tls, "application/zip"));
    transfer->reply = reply;
    transfer->deadline.setSingleShot(true);

    // Ends the transfer once: closes the file and the digest, then calls the one callback.
    auto fail = [transfer, failed](std::exception_ptr why) {
        if (transfer->finished) return;
        transfer->finished = true;
        transfer->deadline.stop();
        transfer->file.close();
        if (transfer->reply) {
            transfer->reply->abort();
            transfer->reply->deleteLater();
        }
        failed(why);
    };
    QObject::connect(&transfer->deadline, &QTimer::timeout, reply, [fail] { fail(timedOut()); });
    transfer->deadline.start(options_.headTimeout);

    const std::chrono::milliseconds idle = options_.idleTimeout;
    auto onHead = [transfer, reply, fail, idle] {
        if (transfer->headSeen || transfer->finished) return true;
        transfer->headSeen = true;
        const int status = statusOf(*reply);
        if (status != 200) {
            fail(std::make_exception_ptr(
                FormatException("Не удалось скачать обновление (" + std::to_string(status) + ")")));
            return false;
        }
        if (transfer->expected <= 0) {
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (length > 0) transfer->expected = length;
        }
        transfer->deadline.start(idle);
        return true;
    };
    // Appends what has arrived; false once the transfer has failed.
    auto consume = [transfer, reply, fail, onHead, progress, idle] {
        if (transfer->finished || !onHead()) return false;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty()) return true;
        transfer->received += chunk.size();
        // More than was announced, or than any package may be: stop before it fills the disk.
        if (transfer->received > transfer->limit) {
            fail(std::make_exception_ptr(
                FormatException("Сервер передал больше данных, чем объявлено в файле обновления")));
            return false;
        }
        if (transfer->file.write(chunk) != chunk.size()) {
            fail(std::make_exception_ptr(FormatException("Не удалось записать файл обновления")));
            return false;
        }
        transfer->digest.addData(chunk);
        transfer->deadline.start(idle);
        if (transfer->expected >= 1 && progress) {
            progress(std::clamp(static_cast<double>(transfer->received) / static_cast<double>(transfer->expected), 0.0,
                                1.0));
        }
        return true;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [consume] { consume(); });
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [transfer, reply, fail, failed, consume, done, progress, package] {
                         if (transfer->finished) return;
                         if (reply->error() != QNetworkReply::NoError && statusOf(*reply) == 0) {
                             fail(networkError(*reply));
                             return;
                         }
                         if (!consume()) return;
                         if (reply->error() != QNetworkReply::NoError) {
                             fail(networkError(*reply));
                             return;
                         }
                         transfer->finished = true;
                         transfer->deadline.stop();
                         transfer->file.close();
                         reply->deleteLater();
                         const QByteArray digest = transfer->digest.result().toHex();
                         const char* problem = nullptr;
                         if (package.size > 0 && transfer->received != package.size) {
                             problem = "Обновление скачалось не полностью";
                         } else if (digest.isEmpty()) {
                             problem = "Не удалось проверить обновление";
                         } else if (digest.toStdString() != package.sha256) {
                             problem = "Контрольная сумма обновления не совпала. Установка отменена.";
                         }
                         if (problem) {
                             failed(std::make_exception_ptr(FormatException(problem)));
                             return;
                         }
                         if (progress) progress(1.0);
                         done(transfer->file.fileName().toStdString());
                     });
}

void UpdateService::installAndRestart(const AppUpdateInfo& info, Progress progress, Failed failed) {
    download(
        info, std::move(progress),
        [this, failed](std::string packagePath) {
            try {
                const std::filesystem::path package(packagePath);
                installer_.install(package.parent_path(), package);
            } catch (...) {
                failed(std::current_exception());
            }
        },
        failed);
}

}  // namespace kavro
