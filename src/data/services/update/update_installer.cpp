#include "data/services/update/update_installer.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <fstream>
#include <string>
#include <system_error>

#include "core/errors/format_exception.h"
#include "data/services/update/zip_entries.h"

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

bool endsWithApp(const fs::path& path) {
    const std::string text = path.string();
    return text.size() > 4 && text.compare(text.size() - 4, 4, ".app") == 0;
}

struct ToolResult {
    int exitCode = -1;
    std::string errors;
};

ToolResult runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return {-1, process.errorString().toStdString()};
    process.waitForFinished(-1);
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, process.readAllStandardError().toStdString()};
}

QString q(const fs::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

UpdateInstaller::UpdateInstaller(Platform platform) : platform_(std::move(platform)) {}

const char* UpdateInstaller::scriptText() {
    static const std::string script = std::string(kScriptHead) + kScriptOpen + kScriptBody;
    return script.c_str();
}

void UpdateInstaller::unpack(const fs::path& package, const fs::path& into) {
    // Every entry is checked before anything is written: nothing may land outside the folder,
    // and a link could point anywhere.
    for (const ZipEntries::Entry& entry : ZipEntries::list(package)) {
        if (!ZipEntries::staysInside(entry.name) || entry.symlink) {
            throw FormatException("Архив обновления содержит недопустимый путь: " + entry.name);
        }
    }
#ifdef __APPLE__
    const ToolResult unpacked = runTool("/usr/bin/ditto", {"-x", "-k", q(package), q(into)});
#else
    const ToolResult unpacked = runTool("/usr/bin/unzip", {"-q", "-o", q(package), "-d", q(into)});
#endif
    if (unpacked.exitCode != 0) throw FormatException("Не удалось распаковать обновление: " + unpacked.errors);
}

fs::path UpdateInstaller::onlyBundleIn(const fs::path& folder) {
    std::vector<fs::path> bundles;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_directory() && !entry.is_symlink() && endsWithApp(entry.path())) bundles.push_back(entry.path());
    }
    if (bundles.size() != 1) throw FormatException("В архиве обновления не найдено приложение");
    return bundles.front();
}

fs::path UpdateInstaller::runningBundle() const {
    fs::path folder = fs::path(platform_.executablePath).parent_path();
    while (!folder.empty()) {
        if (endsWithApp(folder)) return folder;
        if (folder == folder.root_path() || folder == folder.parent_path()) break;
        folder = folder.parent_path();
    }
    throw FormatException("Автообновление работает только из установленного приложения .app");
}

void UpdateInstaller::install(const fs::path& workFolder, const fs::path& package) {
    const fs::path extracted = workFolder / "extracted";
    fs::create_directories(extracted);
    unpack(package, extracted);
    const fs::path newBundle = onlyBundleIn(extracted);
    const fs::path installed = runningBundle();
    if (runTool("/usr/bin/test", {"-w", q(installed.parent_path())}).exitCode != 0) {
        throw FormatException(
            "Нет прав для обновления приложения. Переместите «Kavro» в папку «Программы» текущего пользователя.");
    }

    const fs::path script = workFolder / "install-update.sh";
    const fs::path log = workFolder / "install-update.log";
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << scriptText();
        if (!out) throw FormatException("Не удалось подготовить установщик");
    }
    if (runTool("/bin/chmod", {"700", q(script)}).exitCode != 0) {
        throw FormatException("Не удалось подготовить установщик");
    }
    const bool started = platform_.startDetached &&
                         platform_.startDetached("/bin/sh", {script.string(), std::to_string(platform_.processId),
                                                             newBundle.string(), installed.string(), log.string()});
    // Nothing of the installed program has changed yet, so it keeps running.
    if (!started) throw FormatException("Не удалось запустить установщик");
    if (platform_.quit) platform_.quit();
}

}  // namespace kavro
