/*
 * Swaps the installed bundle for the one in a downloaded package. A worker thread unpacks and
 * checks the archive and finds its single bundle. The result is then posted to the installer's own
 * QObject, so the rest runs on that object's thread. There the running bundle is found from the
 * executable path, its parent folder is tested for write access, and a shell script is written,
 * restricted with chmod and started detached with four arguments. The program quits only after
 * that start succeeds. The script waits for the old process to end and then does the renaming
 * itself.
 */
#include "data/services/update/update_installer.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <fstream>
#include <string>
#include <system_error>

#include "core/errors/format_exception.h"

namespace fs = std::filesystem;

namespace kavro {

namespace {

// The script in parts, so the platforms differ only by what stands between its head and its body.
constexpr const char* kScriptHead = R"SH(#!/bin/sh
pid_to_wait="$1"
source_app="$2"
destination_app="$3"
log_file="$4"
exec >"$log_file" 2>&1
)SH";
// The script polls once a second until the pid is gone. It then moves the installed bundle to a
// name suffixed with the epoch seconds and moves the new one into its place. If the first move
// fails, nothing has changed: it opens the folder of the new bundle and exits 1. If the second
// move fails, it moves the backup back and reopens the old version.
constexpr const char* kScriptBody = R"SH(while kill -0 "$pid_to_wait" 2>/dev/null; do
  sleep 1
done
backup_app="${destination_app}.previous.$(date +%s)"
if ! mv "$destination_app" "$backup_app"; then
  open "$(dirname "$source_app")"
  exit 1
fi
if mv "$source_app" "$destination_app"; then
  open "$destination_app"
  exit 0
fi
mv "$backup_app" "$destination_app"
open "$destination_app"
exit 1
)SH";
#ifdef __APPLE__
// The body calls the system's own `open` here.
constexpr const char* kScriptOpen = "";
#else
// Without the macOS "open", a bundle is opened by starting the executable it holds and a folder by
// the desktop's file manager.
constexpr const char* kScriptOpen = R"SH(open() {
  if [ -x "$1/Kavro" ]; then
    "$1/Kavro" >/dev/null 2>&1 &
  else
    xdg-open "$1" >/dev/null 2>&1 || true
  fi
}
)SH";
#endif

// Compares the last four characters of the whole path text. "/Applications/Kavro.app" matches; a
// text ending in a separator does not.
bool endsWithApp(const fs::path& path) {
    const std::string text = path.string();
    return text.size() > 4 && text.compare(text.size() - 4, 4, ".app") == 0;
}

// `exitCode` stays -1 when the tool did not start, timed out or crashed.
struct ToolResult {
    int exitCode = -1;
    std::string errors;
};

// Runs one of the system's small tools. It never gets a terminal to ask on: its input is empty,
// and one that has not ended in ten seconds is killed and counts as failed.
ToolResult runTool(const QString& program, const QStringList& arguments) {
    constexpr int limitMs = 10000;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(limitMs)) return {-1, process.errorString().toStdString()};
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        // After the kill, waiting again lets the process be reaped before the QProcess goes.
        process.waitForFinished(limitMs);
        return {-1, process.errorString().toStdString()};
    }
    // An abnormal exit counts as -1 whatever `exitCode()` holds.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, process.readAllStandardError().toStdString()};
}

// Passes the path's native narrow text to Qt.
QString q(const fs::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

UpdateInstaller::UpdateInstaller(Platform platform) : platform_(std::move(platform)) {}

UpdateInstaller::~UpdateInstaller() = default;

// Built once on first call as a function-local static, so the returned pointer stays valid for the
// rest of the program.
const char* UpdateInstaller::scriptText() {
    static const std::string script = std::string(kScriptHead) + kScriptOpen + kScriptBody;
    return script.c_str();
}

// Only entries directly in the folder count. Symbolic links are skipped even when they point at a
// directory, so a link cannot be taken for the bundle. No bundle, or two or more, is refused.
fs::path UpdateInstaller::onlyBundleIn(const fs::path& folder) {
    std::vector<fs::path> bundles;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_directory() && !entry.is_symlink() && endsWithApp(entry.path())) bundles.push_back(entry.path());
    }
    if (bundles.size() != 1) throw FormatException("В архиве обновления не найдено приложение");
    return bundles.front();
}

// Walks up from the executable's folder. For "/Applications/Kavro.app/Contents/MacOS/Kavro" it
// tests ".../MacOS", then ".../Contents", then "/Applications/Kavro.app", which matches. It stops
// at the root, or where a path is its own parent, and then refuses.
fs::path UpdateInstaller::runningBundle() const {
    fs::path folder = fs::path(platform_.executablePath).parent_path();
    while (!folder.empty()) {
        if (endsWithApp(folder)) return folder;
        if (folder == folder.root_path() || folder == folder.parent_path()) break;
        folder = folder.parent_path();
    }
    throw FormatException("Автообновление работает только из установленного приложения .app");
}

void UpdateInstaller::install(const fs::path& workFolder, const fs::path& package, const ZipUnpacker::Limits& limits,
                              Failed failed) {
    QObject* context = &context_;
    // Move-assigning a jthread first asks any earlier unpacking to stop and joins it. The lambda
    // holds copies of the paths and limits because the thread outlives this call. The stop token
    // lets the installer's destruction cut the unpacking short.
    unpacking_ = std::jthread([this, context, workFolder, package, limits, failed](std::stop_token stop) {
        std::exception_ptr error;
        fs::path newBundle;
        try {
            const fs::path extracted = workFolder / "extracted";
            fs::create_directory(extracted);
            ZipUnpacker::unpack(package, extracted, limits, stop);
            ZipUnpacker::checkTree(extracted);
            newBundle = onlyBundleIn(extracted);
        } catch (const fs::filesystem_error& e) {
            // A file system error becomes the refusal text ZipUnpacker gives for its error code.
            error = std::make_exception_ptr(FormatException(ZipUnpacker::failureText(e.code().value())));
        } catch (...) {
            error = std::current_exception();
        }
        // `this` is used only inside the posted call, which runs only while `context_`, a member,
        // is alive.
        QMetaObject::invokeMethod(
            context,
            [this, workFolder, newBundle, error, failed] {
                if (error) {
                    failed(error);
                    return;
                }
                try {
                    handOver(workFolder, newBundle);
                } catch (...) {
                    failed(std::current_exception());
                }
            },
            Qt::QueuedConnection);
    });
}

void UpdateInstaller::handOver(const fs::path& workFolder, const fs::path& newBundle) {
    const fs::path installed = runningBundle();
    // The script renames bundles in this folder, so it needs write access to the folder itself.
    if (runTool("/usr/bin/test", {"-w", q(installed.parent_path())}).exitCode != 0) {
        throw FormatException(
            "Нет прав для обновления приложения. Переместите «Kavro» в папку «Программы» текущего пользователя.");
    }

    const fs::path script = workFolder / "install-update.sh";
    const fs::path log = workFolder / "install-update.log";
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        // The stream's state is checked after writing, so a failed open or a short write both
        // refuse.
        out << scriptText();
        if (!out) throw FormatException("Не удалось подготовить установщик");
    }
    // Mode 700 leaves the script readable and runnable by its owner only.
    if (runTool("/bin/chmod", {"700", q(script)}).exitCode != 0) {
        throw FormatException("Не удалось подготовить установщик");
    }
    // The arguments are, in order, the script's $1 to $4: the pid to wait for, the new bundle, the
    // installed bundle and the log. A missing `startDetached` counts as not started.
    const bool started = platform_.startDetached &&
                         platform_.startDetached("/bin/sh", {script.string(), std::to_string(platform_.processId),
                                                             newBundle.string(), installed.string(), log.string()});
    // Nothing of the installed program has changed yet, so it keeps running.
    if (!started) throw FormatException("Не удалось запустить установщик");
    // Without a `quit` hook this process keeps running, and the script keeps waiting for it to
    // end.
    if (platform_.quit) platform_.quit();
}

}  // namespace kavro
