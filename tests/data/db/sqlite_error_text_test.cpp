/*
 * Tests explainedErrorText and shortDetail, which turn an exception into text for the user. For
 * the engine's common failure codes, extended codes included, the result is a fixed sentence, a
 * line break and the engine message cut down to a short detail. Other SqliteErrors,
 * FormatExceptions and standard exceptions keep their full text, with invalid UTF-8 replaced. A
 * file-system error on a file or folder carrying the immutable flag names that flag and how an
 * administrator can lift it. The last test causes real engine failures to show they are recognised
 * as well as built ones.
 */
#include "data/db/sqlite_error_text.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/errors/format_exception.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"
#include "support/temp_dir.h"
#include "support/unchangeable_mark.h"

namespace kavro::test {
namespace {

TEST(SqliteErrorTextTest, CommonEngineFailuresGetARussianSentenceFirstAndKeepTheEngineText) {
    const struct {
        const char* engine;
        int code;
        std::string sentence;
    } cases[] = {
        {"database or disk is full", SQLITE_FULL, "Диск заполнен: освободите место и повторите"},
        {"database is locked", SQLITE_BUSY, "База занята другой операцией, повторите через несколько секунд"},
        {"database is locked", SQLITE_BUSY_SNAPSHOT, "База занята другой операцией, повторите через несколько секунд"},
        {"file is not a database", SQLITE_NOTADB, "Файл не является базой данных Kavro или повреждён"},
        {"database disk image is malformed", SQLITE_CORRUPT,
         "Файл базы данных повреждён: восстановите его из резервной копии"},
        {"malformed database schema (products) - near \"x\": syntax error", SQLITE_CORRUPT,
         "Файл базы данных повреждён: восстановите его из резервной копии"},
        {"database disk image is malformed", SQLITE_CORRUPT_INDEX,
         "Файл базы данных повреждён: восстановите его из резервной копии"},
        {"unable to open database file", SQLITE_CANTOPEN,
         "Не удаётся открыть файл базы данных: проверьте, что папка с ним доступна и диск подключён"},
        {"disk I/O error", SQLITE_IOERR, "Ошибка чтения или записи диска: проверьте диск и повторите"},
        {"disk I/O error", SQLITE_IOERR_WRITE, "Ошибка чтения или записи диска: проверьте диск и повторите"},
        {"attempt to write a readonly database", SQLITE_READONLY,
         "База открыта только для чтения: проверьте права на файл и папку"},
        {"attempt to write a readonly database", SQLITE_READONLY_DBMOVED,
         "База открыта только для чтения: проверьте права на файл и папку"},
    };
    for (const auto& c : cases) {
        // Each expected text is the sentence, a newline and the engine message, and an extended
        // code such as SQLITE_BUSY_SNAPSHOT or SQLITE_IOERR_WRITE gets the sentence of its primary
        // code.
        EXPECT_EQ(explainedErrorText(SqliteError(c.engine, c.code)), c.sentence + "\n" + c.engine) << c.code;
    }
}

TEST(SqliteErrorTextTest, ADetailIsOneShortLineOfValidText) {
    // 150 ASCII letters plus nine two-byte Cyrillic letters make 159 characters, so one more
    // letter reaches the limit of 160 and is kept, while a second is cut and replaced by "…"; the
    // limit counts characters, not bytes.
    const std::string long160 = std::string(150, 'a') + "Ёжикёжикё";  // 159 characters
    const struct {
        const char* name;
        std::string text;
        std::string detail;
    } cases[] = {
        {"one line", "row 3 missing from index notes_text", "row 3 missing from index notes_text"},
        {"the check's further lines",
         "On tree page 29 cell 0: Rowid 9 out of order\nOn tree page 29 cell 1: Rowid 8 out of order\n",
         "On tree page 29 cell 0: Rowid 9 out of order…"},
        {"a line break at the end only", "Page 7: never used\n", "Page 7: never used"},
        {"up to the limit", long160 + "й", long160 + "й"},
        {"past the limit, cut at a character", long160 + "йй", long160 + "й…"},
        {"bytes that are no UTF-8", "near \"\xff\xfe\xfd\": syntax error", "near \"\xEF\xBF\xBD\": syntax error"},
        {"a cut sequence and a stray continuation",
         "a\xD0 b\x80"
         "c\xE2\x82",
         "a\xEF\xBF\xBD b\xEF\xBF\xBD"
         "c\xEF\xBF\xBD"},
        {"overlong forms and surrogates", "\xC0\xAFx\xE0\x80\xAFy\xED\xA0\x80z\xF4\x90\x80\x80",
         "\xEF\xBF\xBDx\xEF\xBF\xBDy\xEF\xBF\xBDz\xEF\xBF\xBD"},
        {"control characters", "a\tb\x1b[31mc\x07", "a b [31mc"},
        {"four-byte characters kept", "товар 😀", "товар 😀"},
    };
    // Only the first line is kept, with "…" when more lines followed; a single newline at the end
    // is just dropped; each run of bytes that are not valid UTF-8 becomes one replacement
    // character; control characters become spaces, with none left at the end; and valid four-byte
    // characters stay.
    for (const auto& c : cases) EXPECT_EQ(shortDetail(c.text), c.detail) << c.name;
}

TEST(SqliteErrorTextTest, AnEngineFailureIsItsSentenceAndAShortDetailAndEveryTextIsValid) {
    const std::string schema = "malformed database schema (notes) - near \"\xff\xff\": syntax error";
    // The sentence is chosen by the code even for a schema error, and the detail keeps only the
    // first line, its bad bytes replaced, with "…" standing for the dropped "more".
    EXPECT_EQ(explainedErrorText(SqliteError(schema + "\nmore", SQLITE_CORRUPT)),
              "Файл базы данных повреждён: восстановите его из резервной копии\n"
              "malformed database schema (notes) - near \"\xEF\xBF\xBD\": syntax error…");
    // Without a sentence the text keeps its lines, its invalid bytes replaced.
    EXPECT_EQ(explainedErrorText(SqliteError("no such table: \xff\nx", SQLITE_ERROR)),
              "no such table: \xEF\xBF\xBD\nx");
    // A FormatException's text gets its type name in front and also has its invalid bytes
    // replaced.
    EXPECT_EQ(explainedErrorText(FormatException("Файл \xd0")), "FormatException: Файл \xEF\xBF\xBD");
}

TEST(SqliteErrorTextTest, OtherErrorsAndTheProgramsOwnRefusalsKeepTheirFullText) {
    EXPECT_EQ(explainedErrorText(FormatException("Неверный PIN")), "FormatException: Неверный PIN");
    // A refusal quoting the engine, and the engine's text without its code, are not engine failures.
    EXPECT_EQ(explainedErrorText(FormatException("database is locked")), "FormatException: database is locked");
    EXPECT_EQ(explainedErrorText(std::runtime_error("database is locked")), "database is locked");
    // SQLITE_ERROR and constraint codes have no sentence, so their text passes through whole.
    EXPECT_EQ(explainedErrorText(SqliteError("no such table: x", SQLITE_ERROR)), "no such table: x");
    EXPECT_EQ(explainedErrorText(SqliteError("constraint failed", SQLITE_CONSTRAINT_UNIQUE)), "constraint failed");
    // A null exception_ptr gives a fixed fallback text; a non-null one is explained like the
    // exception it holds.
    EXPECT_EQ(explainedErrorText(std::exception_ptr()), "Неизвестная ошибка");
    EXPECT_EQ(explainedErrorText(std::make_exception_ptr(SqliteError("database or disk is full", SQLITE_FULL))),
              "Диск заполнен: освободите место и повторите\ndatabase or disk is full");
}

// A failure of the file system says what is so about the file or folder it names, as it stands.
TEST(SqliteErrorTextTest, AFileSystemFailureNamesAnUnchangeableMarkAndWhoMayLiftIt) {
    namespace fs = std::filesystem;
    TempDir dir;
    // Skipped with the reason UnchangeableMark gives when it cannot mark anything in this folder.
    if (const std::string why = UnchangeableMark::whyNotMarkable(dir.path()); !why.empty()) GTEST_SKIP() << why;
    const fs::path file = dir.path() / "kavro.db-wal";
    const fs::path folder = dir.path() / "backups";
    // A name with a space and an apostrophe checks how the suggested command quotes a path.
    const fs::path spaced = dir.path() / "Мой магазин's";
    std::ofstream(file) << "log";
    fs::create_directory(folder);
    fs::create_directory(spaced);
    // Marked after the file and folders exist, since nothing can be made inside a marked folder
    // afterwards.
    const UnchangeableMark markedFile(file);
    const UnchangeableMark markedFolder(folder);
    const UnchangeableMark markedSpaced(spaced);
    // Returns the explained text of the filesystem_error the action throws, or "no failure", so a
    // case that does not fail shows up in the comparison.
    const auto failureOf = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const fs::filesystem_error& e) {
            return explainedErrorText(e);
        }
        return std::string("no failure");
    };
    const struct {
        const char* name;
        std::function<void()> action;
        std::string text;
    } cases[] = {
        {"a mode change of a marked file",
         [&] { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); },
         "Файл «" + file.string() +
             "» помечен как неизменяемый: его не может изменить никто, даже владелец. Снять отметку может только "
             "администратор компьютера, например командой «chattr -i " +
             file.string() + "»\nfilesystem error: cannot set permissions: Operation not permitted [" + file.string() +
             "]"},
        {"a file made in a marked folder", [&] { fs::create_directory(folder / "new"); },
         "Папка «" + folder.string() +
             "» помечена как неизменяемая: её не может изменить никто, даже владелец. Снять отметку может только "
             "администратор компьютера, например командой «chattr -i " +
             folder.string() + "»\nfilesystem error: cannot create directory: Operation not permitted [" +
             (folder / "new").string() + "]"},
        {"a marked folder whose name the shell would split", [&] { fs::permissions(spaced, fs::perms::owner_all); },
         "Папка «" + spaced.string() +
             "» помечена как неизменяемая: её не может изменить никто, даже владелец. Снять отметку может только "
             "администратор компьютера, например командой «chattr -i '" +
             dir.path().string() +
             "/Мой магазин'\\''s'»\nfilesystem error: cannot set permissions: Operation not "
             "permitted [" +
             spaced.string() + "]"},
        // Neither marked nor another user's: nothing is claimed of the file.
        {"an unmarked file of one's own",
         [&] {
             // An unmarked file of the user's own gets only a general sentence about the file or
             // folder and the disk, with no claim about its cause.
             throw fs::filesystem_error("cannot make the file private", dir.path() / "kavro.db",
                                        std::make_error_code(std::errc::operation_not_permitted));
         },
         "Система не разрешает изменить файл или папку программы: проверьте их свойства и диск, на котором лежит "
         "папка данных\nfilesystem error: cannot make the file private: Operation not permitted [" +
             (dir.path() / "kavro.db").string() + "]"},
        // A backup named in a folder that takes none is told by its folder.
        {"no access to the folder of a file to be made",
         [&] {
             // A permission failure on a path still to be made names the folder it was to go in.
             throw fs::filesystem_error("cannot create a backup file", folder / ".unfinished-kavro.db.XXXXXX",
                                        std::make_error_code(std::errc::permission_denied));
         },
         "Нет доступа к папке «" + folder.string() +
             "»: проверьте права на папку данных и её файлы\nfilesystem error: cannot create a backup file: "
             "Permission denied [" +
             (folder / ".unfinished-kavro.db.XXXXXX").string() + "]"},
    };
    // In the spaced case the whole path is put in single quotes and its apostrophe written as '\''
    // so a shell reads it as one argument.
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.action), c.text) << c.name;
}

TEST(SqliteErrorTextTest, RealEngineFailuresAreRecognised) {
    TempDir dir;
    const std::string path = dir.file("shop.db");
    {
        // The table exists before the other connections open, so each failure below comes from a
        // lock, the open mode or the file, not from a missing table.
        SqliteConnection db(path);
        db.exec("CREATE TABLE t (x INTEGER)");
    }
    const auto failureOf = [](auto&& action) {
        try {
            action();
        } catch (const SqliteError& e) {
            return explainedErrorText(e);
        }
        return std::string("no failure");
    };
    SqliteConnection writer(path);
    // BEGIN IMMEDIATE takes the write lock, so the other connection's insert fails with
    // SQLITE_BUSY.
    writer.exec("BEGIN IMMEDIATE");
    SqliteConnection other(path);
    EXPECT_TRUE(failureOf([&] {
                    other.exec("INSERT INTO t VALUES (1)");
                }).starts_with("База занята другой операцией, повторите через несколько секунд\n"));
    // The rollback releases the lock so the read-only connection's failure comes from its mode
    // alone.
    writer.exec("ROLLBACK");

    SqliteConnection reader(path, SqliteConnection::Mode::readOnly);
    EXPECT_TRUE(failureOf([&] {
                    reader.exec("INSERT INTO t VALUES (1)");
                }).starts_with("База открыта только для чтения: проверьте права на файл и папку\n"));

    EXPECT_TRUE(
        failureOf([&] {
            // A path inside folders that do not exist cannot be opened, so the constructor itself
            // throws.
            SqliteConnection missing(dir.file("no/such/folder/shop.db"));
        }).starts_with("Не удаётся открыть файл базы данных: проверьте, что папка с ним доступна и диск подключён\n"));

    const std::string foreign = dir.file("notes.db");
    // 4096 bytes of text with no database header are refused only when the engine first reads the
    // file, hence the query after opening.
    std::ofstream(foreign) << std::string(4096, 'x');
    EXPECT_TRUE(failureOf([&] {
                    SqliteConnection(foreign).exec("SELECT * FROM sqlite_master");
                }).starts_with("Файл не является базой данных Kavro или повреждён\n"));
}

}  // namespace
}  // namespace kavro::test
