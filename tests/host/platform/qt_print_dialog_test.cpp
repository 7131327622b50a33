#include "host/platform/qt_print_dialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QVBoxLayout>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "host/platform/russian_file_listing.h"
#include "support/qt/qt_application.h"
#include "support/temp_dir.h"

namespace kavro::test {
namespace {

// The toolkit's Russian translation, as the program installs it at start.
void speakRussian() {
    static QTranslator* translator = [] {
        auto* loaded = new QTranslator(QCoreApplication::instance());
        if (!loaded->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            ADD_FAILURE() << "the toolkit's Russian translation is not installed";
        }
        QCoreApplication::installTranslator(loaded);
        return loaded;
    }();
    (void)translator;
}

QFileDialog* shownFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

// The texts of the listing's row for a name, column by column.
QStringList rowOf(const QAbstractItemModel& model, const QModelIndex& root, const QString& name) {
    for (int row = 0; row < model.rowCount(root); ++row) {
        if (model.index(row, 0, root).data().toString() != name) continue;
        QStringList cells;
        for (int column = 0; column < model.columnCount(root); ++column) {
            cells << model.index(row, column, root).data().toString();
        }
        return cells;
    }
    return {};
}

// A window with a field the cashier was typing in and a print button clicked with the mouse:
// the save dialog comes up from the click, as it does when no printer is installed.
struct PrintingWindow {
    QWidget window;
    QLineEdit* field = new QLineEdit;
    QPushButton* print = new QPushButton(QStringLiteral("Печать"));

    PrintingWindow() {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addWidget(print);
        window.resize(700, 800);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }

    // The focus the window has when it is in front again, as the window manager brings it back
    // once the dialog closes (the offscreen platform leaves that to the test).
    QWidget* focusOnceActive() {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return QApplication::focusWidget();
    }
};

TEST(QtPrintDialogTest, SaveDialogStartsInTheDocumentsFolderReadsRussianAndGivesTheFocusBack) {
    ensureQtApplication();
    speakRussian();
    QtPrintDialog printDialog;
    struct Case {
        const char* name;
        bool documentsFolder;
        // The name typed; none presses Отмена.
        std::optional<QString> typed;
    };
    const Case cases[] = {
        {"documents folder, a name without its extension", true, QStringLiteral("Накладная")},
        {"no documents folder, cancelled", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        ScopedEnv homeVariable("HOME", home.path().c_str());
        ScopedEnv config("XDG_CONFIG_HOME", (home.path() / ".config").c_str());
        const QString folder =
            QString::fromStdString(c.documentsFolder ? home.file("Documents") : home.path().string());
        QDir().mkpath(folder + "/Архив");
        QFile pdf(folder + "/Акт.pdf");
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write(QByteArray(3000, 'x'));
        pdf.flush();
        const QDateTime modified(QDate(2026, 3, 5), QTime(14, 7));
        pdf.setFileTime(modified, QFileDevice::FileModificationTime);
        pdf.close();
        // A long name, as an act for a supplier with a long name gets.
        QFile act(folder + "/Акт сверки с ООО «Молочный двор» за первый квартал две тысячи двадцать шестого года.pdf");
        ASSERT_TRUE(act.open(QIODevice::WriteOnly));
        act.close();

        PrintingWindow screen;
        std::optional<std::string> chosen;
        QObject::connect(screen.print, &QPushButton::clicked,
                         [&] { chosen = printDialog.choosePdfFile("Товарный чек"); });
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QFileDialog* dialog = nullptr;
            EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = shownFileDialog()) != nullptr; }));
            if (dialog == nullptr) return;
            seen = true;
            EXPECT_EQ(QDir(dialog->directory()).absolutePath(), QDir(folder).absolutePath());
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), "Товарный чек.pdf");
            EXPECT_EQ(dialog->findChild<QLabel*>("fileNameLabel")->text(), "&Имя файла:");
            EXPECT_EQ(dialog->findChild<QLabel*>("lookInLabel")->text(), "Перейти к:");

            auto* list = dialog->findChild<QTreeView*>("treeView");
            ASSERT_NE(list, nullptr);
            const QAbstractItemModel& model = *list->model();
            EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount(list->rootIndex()) == 3; }));
            QStringList headers;
            for (int column = 0; column < model.columnCount(); ++column) {
                headers << model.headerData(column, Qt::Horizontal).toString();
            }
            EXPECT_EQ(headers, QStringList({"Имя", "Размер", "Тип", "Дата изменения"}));
            EXPECT_EQ(rowOf(model, list->rootIndex(), "Архив").mid(1, 2), QStringList({"", "Папка"}));
            EXPECT_EQ(rowOf(model, list->rootIndex(), "Акт.pdf"),
                      QStringList({"Акт.pdf", "3 КБ", "Файл PDF", "05.03.2026 14:07"}));
            // As it opens, and within a 700 px window.
            dialog->grab().save(QStringLiteral("/tmp/printrail-pdf-dialog-%1.png").arg(c.documentsFolder));
            dialog->resize(680, 480);
            dialog->grab().save(QStringLiteral("/tmp/printrail-pdf-dialog-%1-680.png").arg(c.documentsFolder));

            if (c.typed) {
                name->setText(*c.typed);
                QTest::keyClick(name, Qt::Key_Return);
            } else {
                dialog->reject();
            }
        });
        QTest::mouseClick(screen.print, Qt::LeftButton);
        ASSERT_TRUE(seen);

        if (c.typed) {
            EXPECT_EQ(chosen, QDir(folder).filePath(*c.typed + ".pdf").toStdString());
        } else {
            EXPECT_EQ(chosen, std::nullopt);
        }
        // Back where the cashier was before the click, so Enter does not print once more.
        EXPECT_EQ(screen.focusOnceActive(), screen.field);
    }
}

// A print asked for from the keyboard came from the focused button: that is where the focus was.
TEST(QtPrintDialogTest, PrintAskedFromTheKeyboardKeepsTheFocusOnItsButton) {
    ensureQtApplication();
    QtPrintDialog printDialog;
    TempDir home;
    ScopedEnv homeVariable("HOME", home.path().c_str());
    PrintingWindow screen;
    QObject::connect(screen.print, &QPushButton::clicked, [&] { printDialog.choosePdfFile("Товарный чек"); });
    screen.print->setFocus(Qt::TabFocusReason);
    QTimer::singleShot(0, [] {
        EXPECT_TRUE(QTest::qWaitFor([] { return shownFileDialog() != nullptr; }));
        if (QFileDialog* dialog = shownFileDialog()) dialog->reject();
    });
    QTest::keyClick(screen.print, Qt::Key_Space);
    EXPECT_EQ(screen.focusOnceActive(), screen.print);
}

TEST(RussianFileListingTest, SizesReadInWholeKilobytesThenWithOneDecimal) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "1 КБ"},
        {1, "1 КБ"},
        {1024, "1 КБ"},
        {1025, "2 КБ"},
        {1000 * 1024, "1\u00A0000 КБ"},
        {1024 * 1024, "1 МБ"},
        {5 * 1024 * 1024 / 2, "2,5 МБ"},
        {3LL * 1024 * 1024 * 1024, "3 ГБ"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(RussianFileListing::sizeText(bytes), QString(text)) << bytes;
}

}  // namespace
}  // namespace kavro::test
