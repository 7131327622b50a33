/*
 * Checks the program's theme on live widgets and on its sources. The fixture applies AppTheme to a
 * 1366x768 root widget, and each test builds a dialog parented to it, shows it, lets events
 * settle, then reads what was drawn: pixels of grabbed images, palette colours, layout margins and
 * the geometry of a drop-down's popup. The two pixel helpers sample a grab of the whole window, so
 * a button's corner shows whatever lies behind it. Screenshots are saved along the way for a
 * person to look at. The last test reads the UI sources and fails on each line that calls
 * setStyleSheet outside the theme's own files and the badge.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/confirm_dialog.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/reason_dialog.h"
#include "ui/core/widgets/text_labels.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// A dialog holding one of each control the screens use, in the theme.
class ThemeTest : public ::testing::Test {
protected:
    // Each dialog below is parented to root_, the widget the theme is applied to.
    ThemeTest() {
        AppTheme::apply(root_);
        root_.resize(1366, 768);
    }

    // Member order builds qt_ before root_ and destroys it after, so the widget never exists
    // without the application scope around it.
    QtApplicationScope qt_;
    QWidget root_;
};

// The colour the window shows at a button's corner pixel, and in the middle of its top edge.
QColor cornerOf(QWidget& button) {
    // One pixel in from the corner, where a rounded button leaves the dialog's background and a
    // square one would still show its fill.
    const QPoint corner = button.mapTo(button.window(), QPoint(1, 1));
    // The whole window is grabbed rather than the button, so the pixel is what a person sees
    // there, background included.
    return button.window()->grab().toImage().pixelColor(corner);
}
QColor fillOf(QWidget& button) {
    // Halfway along the top edge and 4 px down: inside the button, clear of the rounding, so this
    // is its fill colour.
    const QPoint top = button.mapTo(button.window(), QPoint(button.width() / 2, 4));
    return button.window()->grab().toImage().pixelColor(top);
}

TEST_F(ThemeTest, EveryButtonHasOneRoundedShapeFocusedOrNot) {
    QDialog dialog(&root_);
    auto* plain = new QPushButton("Реквизиты");
    auto* withIcon = new QPushButton(AppIcons::icon(AppIcons::Kind::printer, AppTheme::primary()), "Акт сверки");
    auto* primary = new QPushButton("Сохранить");
    AppTheme::setRole(*primary, "filled");
    auto* destructive = new QPushButton("Удалить");
    AppTheme::setRole(*destructive, "destructive");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(actionRow({plain, withIcon, primary, destructive}));
    dialog.show();
    // The dialog is made active so that setFocus below moves focus and the focused look is drawn.
    QApplication::setActiveWindow(&dialog);
    settle();
    for (QPushButton* button : {plain, withIcon, primary, destructive}) {
        SCOPED_TRACE(button->text().toStdString());
        // The corner shows the dialog behind the rounding, never the fill of a square.
        const QColor fill = fillOf(*button);
        // Compared with the fill taken before focus, which the focused check reuses too.
        EXPECT_NE(cornerOf(*button), fill) << "square corners";
        const QSize size = button->size();
        button->setFocus();
        settle();
        EXPECT_NE(cornerOf(*button), fill) << "square corners once focused";
        // The size before focus is kept, so a focus ring drawn outside the button or growing its
        // border shows up here.
        EXPECT_EQ(button->size(), size) << "the focus ring changes no size";
    }
    // More than four rows' worth of the error colour: a button 120 px wide needs over 480 such
    // pixels, more than a thin border could give.
    EXPECT_GT(pixelsOfColour(destructive->grab().toImage(), AppTheme::error()), destructive->width() * 4)
        << "a destructive action is red";
    EXPECT_GT(pixelsOfColour(primary->grab().toImage(), AppTheme::primary()), primary->width() * 4);
}

TEST_F(ThemeTest, AQuestionThatDestroysDataConfirmsInRed) {
    // The two dialogs built with true as the last argument must show red on their confirm button;
    // reconcile, built without it, must show none.
    ConfirmDialog remove("Удалить товар навсегда?", "Чай", "Удалить навсегда", &root_, true);
    ReasonDialog cancel("Отменить документ?", "Поступление №3", "Причина отмены", "Отменить документ", &root_, true);
    ReasonDialog reconcile("Выровнять остаток?", "Соль", "Причина", "Исправить", &root_);
    // Cast to the common base so both fit one initializer list.
    for (QDialog* dialog : {static_cast<QDialog*>(&remove), static_cast<QDialog*>(&cancel)}) {
        dialog->show();
        settle();
        auto* confirm = dialog->findChild<QPushButton*>("confirmAccept");
        EXPECT_GT(pixelsOfColour(confirm->grab().toImage(), AppTheme::error()), confirm->width() * 4)
            << confirm->text().toStdString();
    }
    reconcile.show();
    settle();
    auto* confirm = reconcile.findChild<QPushButton*>("confirmAccept");
    // Exactly zero, so no red border or text on a confirm button that destroys nothing.
    EXPECT_EQ(pixelsOfColour(confirm->grab().toImage(), AppTheme::error()), 0);
}

// Every control in the theme, at the two sizes the program is used at: look at the screenshots.
TEST_F(ThemeTest, EveryControlWearsTheThemeAtBothSizes) {
    // A fresh dialog at each size, so controls lay out from scratch at each.
    for (const QSize size : {QSize(700, 800), QSize(1366, 768)}) {
        QDialog dialog(&root_);
        auto* layout = new QVBoxLayout(&dialog);
        auto* primary = new QPushButton("Сохранить");
        AppTheme::setRole(*primary, "filled");
        auto* destructive = new QPushButton("Удалить");
        AppTheme::setRole(*destructive, "destructive");
        auto* flat = new QPushButton("Подробнее");
        flat->setFlat(true);
        auto* disabled = new QPushButton("Печать");
        disabled->setEnabled(false);
        layout->addLayout(actionRow({new QPushButton("Отмена"), flat, disabled, destructive, primary}));
        auto* fields = new QHBoxLayout;
        auto* line = new QLineEdit("1 249,50");
        fields->addWidget(line, 2);
        auto* box = new QComboBox;
        box->addItems({"Выбирать в системном окне печати", "HP LaserJet"});
        fields->addWidget(box, 2);
        auto* spin = new QSpinBox;
        spin->setValue(3);
        fields->addWidget(spin, 1);
        layout->addLayout(fields);
        auto* marks = new QHBoxLayout;
        auto* checked = new QCheckBox("Работа с покупателями");
        checked->setChecked(true);
        marks->addWidget(checked);
        marks->addWidget(new QCheckBox("Печатать товарный чек сразу"));
        auto* radio = new QRadioButton("Средневзвешенная");
        radio->setChecked(true);
        marks->addWidget(radio);
        marks->addWidget(new QRadioButton("ФИФО"));
        layout->addLayout(marks);
        auto* lists = new QHBoxLayout;
        auto* list = new QListWidget;
        for (int i = 1; i <= 40; ++i) list->addItem(QStringLiteral("Товар %1 · 3 шт").arg(i));
        list->setCurrentRow(1);
        lists->addWidget(list, 1);
        auto* calendar = new QCalendarWidget;
        // A fixed locale and date keep the calendar's screenshot the same on any host.
        calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        calendar->setSelectedDate(QDate(2026, 3, 10));
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        AppTheme::dressCalendar(*calendar);
        lists->addWidget(calendar, 1);
        layout->addLayout(lists, 1);
        layout->addWidget(hintLabel("Обычно 58 или 80. Формат уточняется у драйвера выбранного принтера."));
        layout->addWidget(errorHint("Введите число"));
        auto* note = new QPlainTextEdit("Комментарий");
        note->setFixedHeight(60);
        layout->addWidget(note);
        dialog.resize(size);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        line->setFocus();
        settle();
        // The selection is the theme's, not the toolkit's blue.
        EXPECT_EQ(list->palette().color(QPalette::Highlight), AppTheme::primaryContainer());
        // Only the left margin is checked, as the one margin shared by dialogs.
        EXPECT_EQ(dialog.layout()->contentsMargins().left(), 24) << "the dialogs' one margin";
        saveScreenshot(dialog, QStringLiteral("theme-controls-%1x%2").arg(size.width()).arg(size.height()));
    }
}

// A drop-down opens tall enough for every item of a short list, each one whole, and for ten of a
// long one, which then scrolls. Each list opens in a fresh dialog, as a dialog's drop-down first
// opens, and again, as it opens the second time.
TEST_F(ThemeTest, ADropDownOpensWithItsItemsWhole) {
    struct Case {
        int items;
        int shown;
    };
    // Up to ten items all show whole; twenty-five show ten and scroll.
    for (const Case& c : {Case{2, 2}, Case{3, 3}, Case{8, 8}, Case{10, 10}, Case{25, 10}}) {
        QDialog dialog(&root_);
        auto* layout = new QVBoxLayout(&dialog);
        auto* box = new QComboBox;
        box->setObjectName("box");
        // A dash first, then items minus one more, so the box holds exactly c.items entries.
        box->addItem(QStringLiteral("—"));
        for (int i = 1; i < c.items; ++i) box->addItem(QStringLiteral("Молочный двор %1").arg(i));
        layout->addWidget(box);
        layout->addStretch(1);
        dialog.resize(700, 700);
        dialog.show();
        settle();
        // Opened twice in the same dialog, since the first opening and later ones may be sized
        // differently.
        for (int opening = 1; opening <= 2; ++opening) {
            box->showPopup();
            settle();
            QAbstractItemView* view = box->view();
            ASSERT_TRUE(view->isVisible());
            const int visible = view->viewport()->height();
            int whole = 0;
            for (int row = 0; row < c.items; ++row) {
                const QRect item = view->visualRect(box->model()->index(row, 0));
                // An item counts only if both its top and bottom lie inside the viewport; a
                // half-shown row does not.
                if (item.top() >= 0 && item.bottom() < visible) ++whole;
            }
            EXPECT_EQ(whole, c.shown) << c.items << " items, opening " << opening << ", viewport " << visible;
            const QRect last = view->visualRect(box->model()->index(c.shown - 1, 0));
            // The gap under the last whole row must be under half a row: rows of 30 px in a 305 px
            // viewport whose last bottom is 299 leave 5, which passes.
            EXPECT_LT(visible - 1 - last.bottom(), last.height() / 2)
                << c.items << " items: no room for part of one more";
            // A scroll range exists exactly when there are more items than are shown.
            EXPECT_EQ(view->verticalScrollBar()->maximum() > 0, c.items > c.shown) << c.items << " items";
            if (opening == 1 && (c.items == 3 || c.items == 25))
                saveScreenshot(*view->window(), QStringLiteral("drop-down-%1-items").arg(c.items));
            box->hidePopup();
            settle();
        }
    }
}

// No screen styles its own controls: the theme's roles do, so that one look holds everywhere.
// A badge takes the colours it is given, as a colour per row of a report.
TEST(ThemeSourcesTest, NoScreenSetsAStyleSheetOfItsOwn) {
    // KAVRO_SOURCE_DIR comes from the build, so the scan reads the source tree, not the build
    // folder.
    const std::filesystem::path ui = std::filesystem::path(KAVRO_SOURCE_DIR) / "src/ui";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ui)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
        const std::string name = std::filesystem::relative(entry.path(), ui).string();
        // rfind at position 0 is a prefix test: everything under core/theme/ is skipped, and the
        // badge file by its exact path.
        if (name.rfind("core/theme/", 0) == 0 || name == "core/widgets/round_badge.cpp") continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            // Each offending line is reported on its own, with its file, and the scan goes on.
            if (line.find("setStyleSheet(") != std::string::npos) ADD_FAILURE() << name << ": " << line;
        }
    }
    // Over a hundred files must have been read, so a wrong folder, which would find no calls,
    // cannot pass.
    EXPECT_GT(files, 100);
}

}  // namespace
}  // namespace kavro::test
