/*
 * Drives the update service end to end against a local TLS server: it fetches the manifest,
 * downloads the package, unpacks it and hands over to an install script. The installer's process
 * start and quit are replaced by recorders. UpdateServiceTest owns a temporary folder, the server,
 * the installer and the service. serve publishes a manifest and a package, and check and
 * checkAndInstall start the asynchronous calls and spin the event loop until a callback fires. A
 * parameterised table pairs broken or hostile setups with their exact refusal text, and separate
 * tests cover trust, permissions, streaming memory, early refusal, the real script and the view
 * model.
 */
#include "data/services/update/update_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/services/update/update_installer.h"
#include "data/services/update/update_manifest.h"
#include "support/qt/qt_application.h"
#include "support/qt/tls_loopback_server.h"
#include "support/temp_dir.h"
#include "test_zip.h"
#include "ui/view_models/update_view_model.h"

namespace kavro::test {
namespace {

namespace fs = std::filesystem;

// Paths the local server answers on. A served manifest points its package url at the second path
// unless a test overrides it.
const QByteArray kManifestPath = "/downloads/kavro-update.json";
const QByteArray kPackagePath = "/packages/kavro-2.2.0.zip";

QByteArray sha256(const QByteArray& bytes) {
    // Returns lower-case hex text, the same form a manifest carries, so it can be pasted into the
    // JSON as is.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

std::string textOf(const std::exception_ptr& error) {
    // rethrow_exception always throws, so the final return is never reached. An error not derived
    // from std::exception escapes this function and fails the test.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "?";
}

// Processes events until `done` holds or ten seconds pass.
void waitFor(const std::function<bool()>& done) {
    // A callback that never comes ends the wait after ten seconds, so the test fails on its own
    // expectation rather than hanging. Each pass blocks at most 20 ms waiting for events.
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A package as the vendor makes it: one bundle holding the executable.
QByteArray goodPackage() {
    // When run, the executable script writes a file named started beside itself, which the script
    // test waits for. The 200000-byte readme deflates well, so the archive is small but unpacks
    // larger.
    return TestZip()
        .folder("Kavro.app")
        .deflated("Kavro.app/Kavro", "#!/bin/sh\necho new > \"$(dirname \"$0\")/started\"\n", 0100755)
        .file("Kavro.app/VERSION", "2.2.0")
        .deflated("Kavro.app/Resources/readme.txt", QByteArray(200000, 'k'))
        .bytes();
}

// The good package with a hostile entry added to its bundle.
QByteArray packageWith(const std::function<void(TestZip&)>& add) {
    // Starts from a valid bundle folder and executable, so the entry that add appends is the only
    // thing wrong with the package.
    TestZip zip;
    zip.folder("Kavro.app").deflated("Kavro.app/Kavro", "#!/bin/sh\n", 0100755);
    add(zip);
    return zip.bytes();
}

// Each field is pasted into the JSON unquoted where it is a JSON value. enabled and size are
// therefore raw tokens, and a test can turn them into strings by adding quotes.
struct Manifest {
    std::string version = "2.2.0";
    std::string enabled = "true";
    std::string url;     // the server's package when empty
    std::string sha256;  // the package's when empty
    std::string size;    // the package's when empty
};

class UpdateServiceTest : public ::testing::Test {
public:
    void SetUp() override {
        // The tls subfolder holds the server's certificate material.
        fs::create_directories(dir.path() / "tls");
        server = std::make_unique<TlsLoopbackServer>(dir.path() / "tls");
        fs::create_directories(dir.path() / "Programs" / "Kavro.app");
        // An executable reading "old" sits where the installer takes the running program to be, so
        // the tests can check it is left untouched.
        std::ofstream(dir.path() / "Programs" / "Kavro.app" / "Kavro") << "old";

        options.manifestUrl = server->baseUrl() + QString::fromLatin1(kManifestPath);
        options.defaultWebsite = "https://kavro.example/";
        // Trust starts from the default TLS configuration, but its authorities are replaced by the
        // server's own, so its certificate verifies.
        options.tls = QSslConfiguration::defaultConfiguration();
        options.tls.setCaCertificates({server->authority()});
        options.manifestTimeout = std::chrono::seconds(3);
        options.headTimeout = std::chrono::seconds(3);
        // A short idle timeout lets the stalled-body case end well within waitFor's ten seconds.
        options.idleTimeout = std::chrono::milliseconds(400);
        options.temporaryRoot = QString::fromStdString(temporaryRoot().string());
        makeService(options);
    }

    fs::path temporaryRoot() const { return dir.path() / "tmp"; }
    // What the service left in the temporary folder.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        if (!fs::exists(temporaryRoot())) return names;
        for (const auto& entry : fs::recursive_directory_iterator(temporaryRoot())) {
            names.push_back(fs::relative(entry.path(), temporaryRoot()).string());
        }
        return names;
    }

    // Rebuilds the installer and the service with new options. The old service is dropped first
    // because it was built on the installer that is about to be replaced. startDetached records
    // the program and its arguments in started and returns startSucceeds. quit only sets a flag,
    // so no real process is launched and the test keeps running.
    void makeService(UpdateService::Options options) {
        UpdateInstaller::Platform platform;
        platform.executablePath = (dir.path() / "Programs" / "Kavro.app" / "Kavro").string();
        platform.processId = 1;
        platform.startDetached = [this](const std::string& program, const std::vector<std::string>& arguments) {
            started.push_back(program);
            for (const std::string& argument : arguments) started.push_back(argument);
            return startSucceeds;
        };
        platform.quit = [this] { quitCalled = true; };
        service.reset();
        installer = std::make_unique<UpdateInstaller>(platform);
        service = std::make_unique<UpdateService>(std::move(options), *installer);
    }

    // Empty url, digest and size fields are filled in from the server and the package, so a
    // default call gives a manifest that matches its package exactly. packageAnswer carries
    // transport quirks such as no length or a stall; its content type and body are set here.
    void serve(const QByteArray& package, const std::function<void(Manifest&)>& edit = {},
               TlsLoopbackServer::Answer packageAnswer = {}) {
        Manifest m;
        if (edit) edit(m);
        const std::string url =
            m.url.empty() ? (server->baseUrl() + QString::fromLatin1(kPackagePath)).toStdString() : m.url;
        const std::string digest = m.sha256.empty() ? sha256(package).toStdString() : m.sha256;
        const std::string size = m.size.empty() ? std::to_string(package.size()) : m.size;
        const std::string json = R"({"latestVersion": ")" + m.version + R"(", "platforms": {"macos": {"enabled": )" +
                                 m.enabled + R"(, "url": ")" + url + R"(", "sha256": ")" + digest + R"(", "size": )" +
                                 size + R"(}}, "releaseNotes": "Исправления"})";
        server->answer(kManifestPath, {200, "application/json", QByteArray::fromStdString(json)});
        packageAnswer.contentType = "application/zip";
        packageAnswer.body = package;
        server->answer(kPackagePath, packageAnswer);
    }

    // The check's result, or its refusal's text.
    std::optional<AppUpdateInfo> check(std::string& refusal) {
        std::optional<AppUpdateInfo> found;
        bool ended = false;
        // Both callbacks capture locals by reference; waitFor runs the event loop that delivers
        // them.
        service->checkForUpdates(
            [&](AppUpdateInfo info) {
                found = info;
                ended = true;
            },
            [&](std::exception_ptr error) {
                refusal = textOf(error);
                ended = true;
            });
        waitFor([&] { return ended; });
        EXPECT_TRUE(ended);
        return found;
    }

    // "(started)" when the installer was handed over, else the refusal's text.
    std::string checkAndInstall() {
        std::string refusal;
        const std::optional<AppUpdateInfo> info = check(refusal);
        if (!info) return refusal;
        bool failed = false;
        // The progress callback is left empty. Success shows only as quit being called, which ends
        // the wait together with a failure.
        service->installAndRestart(*info, {}, [&](std::exception_ptr error) {
            refusal = textOf(error);
            failed = true;
        });
        waitFor([&] { return failed || quitCalled; });
        return quitCalled ? "(started)" : refusal;
    }

    QtApplicationScope app;
    TempDir dir;
    std::unique_ptr<TlsLoopbackServer> server;
    UpdateService::Options options;
    std::unique_ptr<UpdateInstaller> installer;
    std::unique_ptr<UpdateService> service;
    std::vector<std::string> started;
    bool startSucceeds = true;
    bool quitCalled = false;
};

// One row of the parameterised suite. arrange sets up the server and options on the fixture, and
// expected is either "(started)" or the exact refusal text.
struct Case {
    const char* name;
    std::function<void(UpdateServiceTest&)> arrange;
    std::string expected;
};

// Makes gtest print only the case's name instead of the bytes of a struct that holds a
// std::function.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class UpdateCaseTest : public UpdateServiceTest, public ::testing::WithParamInterface<Case> {};

// The old executable must read "old" even after "(started)". startDetached is only a recorder
// here, so the script never runs.
TEST_P(UpdateCaseTest, EndsAsExpected) {
    GetParam().arrange(*this);
    EXPECT_EQ(checkAndInstall(), GetParam().expected);
    // Nothing of the installed program changes before the script runs.
    std::ifstream installed(dir.path() / "Programs" / "Kavro.app" / "Kavro");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(installed), {}), "old");
    // A refusal takes away whatever it wrote; a handed-over installation keeps its folder for the script.
    if (GetParam().expected != "(started)") {
        EXPECT_EQ(leftovers(), std::vector<std::string>());
    }
}

// Refusal texts shared by several rows of the table below.
const char* const kNotPublished = "Установщик для этой системы ещё не опубликован";
const char* const kNoApp = "В архиве обновления не найдено приложение";
const char* const kTooLarge = "Файл обновления слишком большой";
const char* const kNoRoom = "Недостаточно места на диске для обновления: освободите место и повторите";
const char* const kLink = "Архив обновления содержит ссылку или особый файл: Kavro.app/passwd";
const char* const kDamaged = "Архив обновления повреждён";

// Makes an arrange step that serves the valid bundle plus one hostile entry. The manifest matches
// that package, so the refusal must come from unpacking.
std::function<void(UpdateServiceTest&)> serving(const std::function<void(TestZip&)>& add) {
    return [add](UpdateServiceTest& t) { t.serve(packageWith(add)); };
}

INSTANTIATE_TEST_SUITE_P(
    Manifests, UpdateCaseTest,
    ::testing::Values(
        Case{"Status500",
             [](UpdateServiceTest& t) {
                 // No serve call is made, so only the manifest path answers, and it answers with
                 // 500.
                 t.server->answer(kManifestPath, {500, "text/plain", "boom"});
             },
             "Сервер обновлений ответил 500"},
        Case{"NotAnObject",
             [](UpdateServiceTest& t) {
                 t.server->answer(kManifestPath, {200, "application/json", "[1, 2]"});
             },
             "Неверный формат файла обновления"},
        Case{"TwoNumberVersion",
             [](UpdateServiceTest& t) { t.serve(goodPackage(), [](Manifest& m) { m.version = "2.1"; }); },
             "Сервер передал неверную версию"},
        Case{"HttpPackage",
             [](UpdateServiceTest& t) {
                 // An http package url is not an error in the manifest. It only leaves the package
                 // not installable, which is reported as not yet published.
                 t.serve(goodPackage(), [](Manifest& m) { m.url = "http://127.0.0.1:1/kavro.zip"; });
             },
             kNotPublished},
        Case{"EnabledAsText",
             [](UpdateServiceTest& t) { t.serve(goodPackage(), [](Manifest& m) { m.enabled = "\"true\""; }); },
             kNotPublished},
        Case{"Digest63Digits",
             [](UpdateServiceTest& t) { t.serve(goodPackage(), [](Manifest& m) { m.sha256 = std::string(63, 'a'); }); },
             kNotPublished},
        Case{"WrongDigest",
             [](UpdateServiceTest& t) { t.serve(goodPackage(), [](Manifest& m) { m.sha256 = std::string(64, 'a'); }); },
             "Контрольная сумма обновления не совпала. Установка отменена."},
        Case{"ShorterThanAnnounced",
             [](UpdateServiceTest& t) {
                 // Announcing ten bytes more than the body ends in the incomplete-download
                 // refusal, and announcing ten fewer ends in the too-much-data refusal. The
                 // announced size therefore bounds the body from both sides.
                 t.serve(goodPackage(), [](Manifest& m) { m.size = std::to_string(goodPackage().size() + 10); });
             },
             "Обновление скачалось не полностью"},
        Case{"LongerThanAnnounced",
             [](UpdateServiceTest& t) {
                 t.serve(goodPackage(), [](Manifest& m) { m.size = std::to_string(goodPackage().size() - 10); });
             },
             "Сервер передал больше данных, чем объявлено в файле обновления"},
        Case{"NoSizeNoLength",
             [](UpdateServiceTest& t) {
                 // Size 0 in the manifest and no Content-Length from the server leave no announced
                 // size at all, and the install still succeeds.
                 TlsLoopbackServer::Answer answer;
                 answer.sendLength = false;
                 t.serve(
                     goodPackage(), [](Manifest& m) { m.size = "0"; }, answer);
             },
             "(started)"},
        Case{"StalledBody",
             [](UpdateServiceTest& t) {
                 TlsLoopbackServer::Answer answer;
                 // The server stops after 100 bytes of the body; the 400 ms idle timeout set in
                 // SetUp then ends the download.
                 answer.stallAfter = 100;
                 t.serve(goodPackage(), {}, answer);
             },
             "Сервер обновлений не ответил вовремя"},
        Case{"TwoBundles",
             [](UpdateServiceTest& t) {
                 // Two top-level bundles count as no app found, as does a bundle found only inside
                 // another folder in the next case.
                 t.serve(TestZip().folder("Kavro.app").folder("Other.app").file("Kavro.app/Kavro", "x").bytes());
             },
             kNoApp},
        Case{"NestedBundle",
             [](UpdateServiceTest& t) {
                 t.serve(TestZip().folder("dist").folder("dist/Kavro.app").file("dist/Kavro.app/Kavro", "x").bytes());
             },
             kNoApp},
        Case{"EntryEscapingTheFolder",
             [](UpdateServiceTest& t) {
                 // The entry's path leaves the bundle through "..", and the refusal names the path
                 // as written in the archive.
                 t.serve(TestZip().folder("Kavro.app").file("Kavro.app/../../escaped", "x").bytes());
             },
             "Архив обновления содержит недопустимый путь: Kavro.app/../../escaped"},
        Case{"SymbolicLink", serving([](TestZip& z) { z.symlink("Kavro.app/passwd", "/etc/passwd"); }), kLink},
        // Unpacking tools read a Unix mode from archives of these systems too.
        Case{"LinkMadeOnVms",
             serving([](TestZip& z) { z.symlink("Kavro.app/passwd", "/etc/passwd").madeOn(TestZip::vms); }), kLink},
        Case{"LinkMadeOnAtari",
             serving([](TestZip& z) { z.symlink("Kavro.app/passwd", "/etc/passwd").madeOn(TestZip::atari); }), kLink},
        Case{"LinkMadeOnBeOS",
             serving([](TestZip& z) { z.symlink("Kavro.app/passwd", "/etc/passwd").madeOn(TestZip::beos); }), kLink},
        Case{"LinkMadeOnAtheOS",
             serving([](TestZip& z) { z.symlink("Kavro.app/passwd", "/etc/passwd").madeOn(TestZip::atheos); }), kLink},
        Case{"LinkMadeOnMsDos",
             serving([](TestZip& z) { z.symlink("Kavro.app/passwd", "/etc/passwd").madeOn(TestZip::msdos); }), kLink},
        Case{"Pipe", serving([](TestZip& z) { z.file("Kavro.app/passwd", {}, 010644); }), kLink},
        Case{"FolderModeOnAFile", serving([](TestZip& z) { z.file("Kavro.app/passwd", "x", 040755); }), kLink},
        Case{"SameNameTwice", serving([](TestZip& z) { z.file("Kavro.app/Kavro", "again"); }), kDamaged},
        Case{"InflatesBeyondItsDeclaredSize",
             serving([](TestZip& z) { z.deflated("Kavro.app/data", QByteArray(1 << 20, '\0')).declaring(1000); }),
             kDamaged},
        Case{"InflatesShortOfItsDeclaredSize",
             serving([](TestZip& z) { z.deflated("Kavro.app/data", QByteArray(1000, 'x')).declaring(2000); }),
             kDamaged},
        Case{"ZipBomb",
             [](UpdateServiceTest& t) {
                 // The limit is 4 MiB unpacked against 16 MiB of zeros. Zeros deflate to a small
                 // download, so only the unpacked size can trip the limit.
                 t.options.unpacking.maxUnpackedBytes = 4 << 20;
                 t.makeService(t.options);
                 serving([](TestZip& z) { z.deflated("Kavro.app/data", QByteArray(16 << 20, '\0')); })(t);
             },
             "Распакованное обновление слишком большое"},
        Case{"NoRoomToUnpack",
             [](UpdateServiceTest& t) {
                 // With the unpacked limit lifted to its maximum, only the free-space check is
                 // left to stop a thousand empty entries that each declare just under 4 GiB.
                 t.options.unpacking.maxUnpackedBytes = std::numeric_limits<std::uint64_t>::max();
                 t.makeService(t.options);
                 // Four terabytes declared, a few kilobytes sent.
                 serving([](TestZip& z) {
                     for (int i = 0; i < 1000; ++i) z.file("Kavro.app/" + std::to_string(i), {}).declaring(0xFFFFFFFE);
                 })(t);
             },
             kNoRoom},
        Case{"UnpackingOverItsTimeLimit",
             [](UpdateServiceTest& t) {
                 // A zero timeout means even the valid package cannot finish unpacking in time.
                 t.options.unpacking.timeout = std::chrono::milliseconds(0);
                 t.makeService(t.options);
                 t.serve(goodPackage());
             },
             "Распаковка обновления заняла слишком много времени"},
        Case{"DeclaredAboveTheLimit",
             [](UpdateServiceTest& t) {
                 // The test expects 2 << 30, that is 2 GiB, to lie above the service's default
                 // package limit.
                 t.serve(goodPackage(), [](Manifest& m) { m.size = std::to_string(std::int64_t{2} << 30); });
             },
             kTooLarge},
        Case{"AnnouncedAboveTheLimit",
             [](UpdateServiceTest& t) {
                 // A 64-byte limit with size 0 in the manifest means the refusal must come from
                 // the server's Content-Length. The next case drops that length too, leaving only
                 // the body as it is read.
                 t.options.maxPackageBytes = 64;
                 t.makeService(t.options);
                 t.serve(goodPackage(), [](Manifest& m) { m.size = "0"; });
             },
             kTooLarge},
        Case{"UnannouncedAboveTheLimit",
             [](UpdateServiceTest& t) {
                 t.options.maxPackageBytes = 64;
                 t.makeService(t.options);
                 TlsLoopbackServer::Answer answer;
                 answer.sendLength = false;
                 t.serve(
                     goodPackage(), [](Manifest& m) { m.size = "0"; }, answer);
             },
             kTooLarge},
        Case{"NoRoomForThePackage",
             [](UpdateServiceTest& t) {
                 // Asking to keep 2^60 bytes free is more than the disk can offer, so the space
                 // check refuses before anything is downloaded in full.
                 t.options.keepFreeBytes = std::int64_t{1} << 60;
                 t.makeService(t.options);
                 t.serve(goodPackage());
             },
             kNoRoom},
        Case{"InstallerNotStarted",
             [](UpdateServiceTest& t) {
                 // The recorder reports that the script could not be started.
                 t.startSucceeds = false;
                 t.serve(goodPackage());
             },
             "Не удалось запустить установщик"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A pre-release version and an upper-case digest are both accepted, and the digest comes back
// lower-cased. 2.1.1 is the running version that every newer-than check compares against.
TEST_F(UpdateServiceTest, ManifestIsReadAndTheServiceTrustsOnlyItsOwnAuthority) {
    serve(goodPackage(), [](Manifest& m) {
        m.version = "2.2.0-rc.1";
        m.sha256 = std::string(64, 'A');
    });
    std::string refusal;
    std::optional<AppUpdateInfo> info = check(refusal);
    ASSERT_TRUE(info) << refusal;
    EXPECT_EQ(info->currentVersion, "2.1.1");
    EXPECT_EQ(info->latestVersion, "2.2.0-rc.1");
    EXPECT_EQ(info->releaseNotes, "Исправления");
    EXPECT_EQ(info->websiteUrl, "https://kavro.example/");
    ASSERT_TRUE(info->package);
    EXPECT_EQ(info->package->sha256, std::string(64, 'a'));  // lower-cased on reading
    EXPECT_TRUE(info->canInstall());

    // Without the test authority the certificate is not trusted, and the check fails.
    UpdateService::Options options;
    options.manifestUrl = server->baseUrl() + QString::fromLatin1(kManifestPath);
    options.tls.setCaCertificates({});
    makeService(options);
    refusal.clear();
    EXPECT_FALSE(check(refusal));
    EXPECT_EQ(refusal.rfind("Нет связи с сервером обновлений", 0), 0u) << refusal;

    // A manifest address that is not https is refused before any request.
    options.manifestUrl = QStringLiteral("http://127.0.0.1:1/downloads/kavro-update.json");
    makeService(options);
    refusal.clear();
    EXPECT_FALSE(check(refusal));
    EXPECT_EQ(refusal, "Адрес сервера обновлений должен начинаться с https://");
}

TEST_F(UpdateServiceTest, DownloadWorksInAPrivateFolderAndTheScriptGetsItsPathsAsArguments) {
    serve(goodPackage());
    // The recorded start is /bin/sh plus five arguments: the script path, process id 1 from the
    // fixture, the unpacked bundle, the installed bundle's path, and a last one not checked here.
    ASSERT_EQ(checkAndInstall(), "(started)");
    ASSERT_EQ(started.size(), 6u);
    EXPECT_EQ(started[0], "/bin/sh");
    const fs::path script = started[1];
    EXPECT_EQ(script.filename(), "install-update.sh");
    EXPECT_EQ(started[2], "1");
    EXPECT_EQ(fs::path(started[3]).filename(), "Kavro.app");
    EXPECT_EQ(started[4], (dir.path() / "Programs" / "Kavro.app").string());
    const fs::path work = script.parent_path();
    // Both the work folder and the script must be read, write and execute for the owner only, with
    // no group or other bits set.
    EXPECT_EQ(fs::status(work).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(script).permissions() & fs::perms::all, fs::perms::owner_all);
    std::ifstream text(script);
    // The script on disk must equal scriptText() byte for byte.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(text), {}), UpdateInstaller::scriptText());
}

// The byte at `offset` of a generated package: no two nearby pieces alike, so nothing compresses it.
char generatedByte(qint64 offset) { return static_cast<char>((offset * 2654435761u) >> 13); }

// Each byte depends only on its absolute offset, so the server can produce any slice of the body
// on demand. The test also hashes the same bytes beforehand in 1 MiB steps.
QByteArray generatedPiece(qint64 offset, qint64 length) {
    // Qt::Uninitialized skips zero-filling, because every byte is written below.
    QByteArray piece(length, Qt::Uninitialized);
    char* bytes = piece.data();
    for (qint64 i = 0; i < length; ++i) bytes[i] = generatedByte(offset + i);
    return piece;
}

// The largest resident size of this process since the last reset, in bytes.
std::int64_t peakResidentBytes() {
    // Reads Linux's VmHWM line, which is given in kB: stoll reads the number after the
    // six-character label and stops at " kB", and the result is multiplied by 1024. Returns -1
    // when the file or the line is missing.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    }
    return -1;
}

// This write to clear_refs resets the peak that peakResidentBytes reads, so growth is measured
// from this point on.
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The 128 MiB body is generated by the server, never held whole, and its digest is computed first
// in 1 MiB pieces. serve with an empty package publishes the manifest, then the package path is
// answered again with the generator. The idle timeout is raised from 400 ms to ten seconds for the
// large transfer.
TEST_F(UpdateServiceTest, ALargePackageStreamsToItsFileInBoundedMemory) {
    constexpr qint64 size = qint64{128} << 20;
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (qint64 at = 0; at < size; at += qint64{1} << 20) digest.addData(generatedPiece(at, qint64{1} << 20));
    TlsLoopbackServer::Answer answer;
    answer.generate = generatedPiece;
    answer.generatedSize = size;
    serve(QByteArray(), [&](Manifest& m) {
        m.sha256 = digest.result().toHex().toStdString();
        m.size = std::to_string(size);
    });
    server->answer(kPackagePath, answer);
    options.idleTimeout = std::chrono::seconds(10);
    makeService(options);
    std::string refusal;
    const std::optional<AppUpdateInfo> info = check(refusal);
    ASSERT_TRUE(info) << refusal;

    // The peak is reset only after the check, so only the download's growth is measured.
    resetPeakResident();
    const std::int64_t before = peakResidentBytes();
    std::string file;
    double lastProgress = 0;
    // download rather than installAndRestart, so the result is the path of the saved file and
    // nothing is unpacked.
    service->download(
        *info, [&](double fraction) { lastProgress = fraction; }, [&](std::string path) { file = path; },
        [&](std::exception_ptr error) { refusal = textOf(error); });
    // Sixty seconds rather than waitFor's ten, for 128 MiB over TLS.
    QDeadlineTimer deadline(60000);
    while (file.empty() && refusal.empty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_FALSE(file.empty()) << refusal;
    EXPECT_EQ(fs::file_size(file), static_cast<std::uintmax_t>(size));
    // Progress must end at exactly 1.0.
    EXPECT_EQ(lastProgress, 1.0);
    // Once about three times the package: the client read faster than the file took it.
    EXPECT_LT(peakResidentBytes() - before, std::int64_t{48} << 20);
    // The downloaded file's parent folder is removed so nothing is left behind in the temporary
    // root.
    fs::remove_all(fs::path(file).parent_path());
}

// With 2 GiB declared, the download must fail with the too-large text, and the server must log no
// request at all for the package path.
TEST_F(UpdateServiceTest, ASizeAboveTheLimitIsRefusedBeforeAnyRequest) {
    serve(goodPackage(), [](Manifest& m) { m.size = std::to_string(std::int64_t{2} << 30); });
    std::string refusal;
    const std::optional<AppUpdateInfo> info = check(refusal);
    ASSERT_TRUE(info) << refusal;
    bool ended = false;
    service->download(
        *info, {}, [&](std::string) { ended = true; },
        [&](std::exception_ptr error) {
            refusal = textOf(error);
            ended = true;
        });
    waitFor([&] { return ended; });
    EXPECT_EQ(refusal, kTooLarge);
    EXPECT_EQ(server->requestsFor(kPackagePath), 0);
}

TEST_F(UpdateServiceTest, TheInstallCallComesBackAtOnceAndItsResultArrivesThroughTheEventLoop) {
    const fs::path work = dir.path() / "work";
    fs::create_directories(work);
    QFile package(QString::fromStdString((work / "update.zip").string()));
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write(goodPackage());
    package.close();

    std::string refusal;
    bool failed = false;
    // Calls the installer directly on a package already written to disk, bypassing the download.
    installer->install(work, work / "update.zip", {}, [&](std::exception_ptr error) {
        refusal = textOf(error);
        failed = true;
    });
    // Unpacking once ran inside this call, and with it the wait for a tool that could ask on a terminal.
    EXPECT_FALSE(quitCalled);
    EXPECT_FALSE(failed);
    waitFor([&] { return quitCalled || failed; });
    EXPECT_TRUE(quitCalled) << refusal;
    // The bundle is unpacked into an extracted folder inside the work folder given to install.
    EXPECT_TRUE(fs::exists(work / "extracted" / "Kavro.app" / "Kavro"));
}

// Uses a real detached start and the real script. A one-second sleep process stands in for the
// running program through its process id. Once it ends, the new bundle must be in place, the old
// one must be kept beside it under a ".previous."-prefixed name, and the new executable must have
// run.
TEST_F(UpdateServiceTest, TheScriptReplacesTheProgramOnceItEndsAndKeepsTheOldOneBeside) {
    serve(goodPackage());
    // A process that ends soon stands in for the running program.
    QProcess program;
    program.start("sleep", {"1"});
    ASSERT_TRUE(program.waitForStarted());
    UpdateInstaller::Platform platform;
    platform.executablePath = (dir.path() / "Programs" / "Kavro.app" / "Kavro").string();
    platform.processId = program.processId();
    platform.startDetached = [](const std::string& exe, const std::vector<std::string>& arguments) {
        QStringList list;
        for (const std::string& argument : arguments) list << QString::fromStdString(argument);
        // QProcess::startDetached launches the script outside this process, so it keeps running
        // after quit sets the flag.
        return QProcess::startDetached(QString::fromStdString(exe), list);
    };
    platform.quit = [this] { quitCalled = true; };
    UpdateInstaller real(platform);
    UpdateService::Options options;
    options.manifestUrl = server->baseUrl() + QString::fromLatin1(kManifestPath);
    options.tls.setCaCertificates({server->authority()});
    options.temporaryRoot = QString::fromStdString((dir.path() / "tmp").string());
    UpdateService updater(options, real);

    std::optional<AppUpdateInfo> info;
    // Errors are ignored here; a failed check shows up as info still being empty after the wait.
    updater.checkForUpdates([&](AppUpdateInfo found) { info = found; }, [](std::exception_ptr) {});
    waitFor([&] { return info.has_value(); });
    ASSERT_TRUE(info);
    std::string refusal;
    updater.installAndRestart(*info, {}, [&](std::exception_ptr error) { refusal = textOf(error); });
    waitFor([&] { return quitCalled || !refusal.empty(); });
    ASSERT_TRUE(quitCalled) << refusal;

    const fs::path programs = dir.path() / "Programs";
    // The file named started appears only when the new executable runs from the installed place,
    // so it marks the whole swap as done.
    waitFor([&] { return fs::exists(programs / "Kavro.app" / "started"); });
    std::ifstream version(programs / "Kavro.app" / "VERSION");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(version), {}), "2.2.0");
    std::vector<fs::path> previous;
    for (const auto& entry : fs::directory_iterator(programs)) {
        // Exactly one folder with the ".previous." prefix must exist, and it must still hold the
        // old executable.
        if (entry.path().filename().string().rfind("Kavro.app.previous.", 0) == 0) previous.push_back(entry.path());
    }
    ASSERT_EQ(previous.size(), 1u);
    std::ifstream old(previous[0] / "Kavro");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old");
    // Waits for the sleep process to end before the QProcess object goes out of scope.
    program.waitForFinished();
}

// The view model against the same server.
class UpdateViewModelTest : public UpdateServiceTest {};

// A disabled package still counts as an available update, but one that cannot install, with a
// status saying it is being prepared. A later 500 shows the server error yet keeps the earlier
// info. A manifest naming the running 2.1.1 then gives the up-to-date status.
TEST_F(UpdateViewModelTest, StatusFollowsChecksAndAFailedCheckKeepsWhatWasKnown) {
    UpdateViewModel model(*service);
    EXPECT_EQ(model.statusText(), "Обновления ещё не проверялись");
    serve(goodPackage(), [](Manifest& m) { m.enabled = "false"; });
    model.check();
    // The checking status is shown as soon as check() returns, before any reply arrives.
    EXPECT_EQ(model.statusText(), "Проверяем обновления…");
    waitFor([&] { return !model.checking(); });
    EXPECT_EQ(model.statusText(), "Версия 2.2.0 готовится к публикации");
    EXPECT_TRUE(model.updateAvailable());
    EXPECT_FALSE(model.canInstall());

    server->answer(kManifestPath, {500, "text/plain", "boom"});
    model.check();
    waitFor([&] { return !model.checking(); });
    EXPECT_EQ(model.statusText(), "Сервер обновлений ответил 500");
    ASSERT_TRUE(model.info());
    EXPECT_EQ(model.info()->latestVersion, "2.2.0");

    serve(goodPackage(), [](Manifest& m) { m.version = "2.1.1"; });
    model.check();
    waitFor([&] { return !model.checking(); });
    EXPECT_EQ(model.statusText(), "Установлена актуальная версия");
}

// A wrong digest lets the check find 2.2.0 but fails the install only after the whole body has
// arrived, hence progress above 0.99. The 50 ms periodic timer must disarm once an update is
// known. After the right digest is served and checked again, a second install reaches quit.
TEST_F(UpdateViewModelTest, AFailedInstallCanBeStartedAgainAndTheTimerStopsOnceAnUpdateIsKnown) {
    serve(goodPackage(), [](Manifest& m) { m.sha256 = std::string(64, 'b'); });
    UpdateViewModel model(*service);
    model.startPeriodicCheck(std::chrono::milliseconds(50));
    waitFor([&] { return model.hasChecked() && !model.checking(); });
    EXPECT_EQ(model.statusText(), "Доступна версия 2.2.0");
    waitFor([&] { return !model.periodicCheckArmed(); });
    EXPECT_FALSE(model.periodicCheckArmed());

    model.install();
    EXPECT_TRUE(model.installing());
    waitFor([&] { return !model.installing(); });
    EXPECT_EQ(model.statusText(), "Контрольная сумма обновления не совпала. Установка отменена.");
    EXPECT_GT(model.progress(), 0.99);

    serve(goodPackage());
    model.check();
    waitFor([&] { return !model.checking(); });
    model.install();
    waitFor([&] { return quitCalled || !model.installing(); });
    EXPECT_TRUE(quitCalled);
}

}  // namespace
}  // namespace kavro::test
