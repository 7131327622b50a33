/*
 * Checks two desktop behaviours of the screens' setup. With WheelNeedsFocus installed, a
 * drop-down, spin box or date field on a scrolling page lets wheel turns scroll the page until the
 * field gets focus by Tab, and then takes them itself. installToolkitTranslation puts the
 * toolkit's own dialog words into Russian while leaving the default locale, and so number formats,
 * as before.
 */
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "ui/core/widgets/toolkit_translation.h"
#include "ui/core/widgets/wheel_needs_focus.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

TEST(DesktopHabitsTest, AnUnfocusedBoxLeavesTheWheelToThePageAndAFocusedOneTakesIt) {
    QtApplicationScope qt;
    WheelNeedsFocus::install(*QCoreApplication::instance());
    // Installed twice, so the test also covers a repeated install leaving one working behaviour.
    WheelNeedsFocus::install(*QCoreApplication::instance());
    struct Case {
        const char* kind;
        std::function<QWidget*()> make;
        std::function<QString(QWidget*)> value;
    };
    const Case cases[] = {
        {"drop-down",
         [] {
             auto* box = new QComboBox;
             box->addItems({"Каждый день", "Каждую неделю", "Первого числа"});
             return box;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        {"spin box",
         [] {
             auto* box = new QSpinBox;
             box->setValue(5);
             return box;
         },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->text(); }},
        {"date field", [] { return new QDateEdit(QDate(2026, 3, 10)); },
         [](QWidget* w) { return static_cast<QDateEdit*>(w)->text(); }},
    };
    // Each kind gets a fresh page: a button, a 100 px gap, the box and a 2000 px gap, so there is
    // room to scroll past the box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QScrollArea page;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        // The box as the screens make it, with the toolkit's own focus policy.
        QWidget* box = c.make();
        auto* other = new QPushButton("Сохранить");
        column->addWidget(other);
        column->addSpacing(100);
        column->addWidget(box);
        column->addSpacing(2000);
        page.setWidget(content);
        page.resize(400, 300);
        page.show();
        // An active window is needed for focus and the Tab key to reach the widgets.
        QApplication::setActiveWindow(&page);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        // The button holds focus, so the box starts without it.
        other->setFocus();
        settle();
        const QString before = c.value(box);

        // Two turns while the pointer passes over the box: the page scrolls on under it.
        turnWheel(box);
        // Taken after the first turn so the second can be shown to scroll further.
        const int scrolled = page.verticalScrollBar()->value();
        EXPECT_GT(scrolled, 0) << "the page scrolls";
        turnWheel(box);
        EXPECT_GT(page.verticalScrollBar()->value(), scrolled) << "and goes on scrolling";
        EXPECT_EQ(c.value(box), before) << "the value is not turned unseen";
        EXPECT_FALSE(box->hasFocus()) << "the wheel gives no focus";
        EXPECT_TRUE(other->hasFocus());

        // Tab brings the focus to the box, and once focused it takes the wheel.
        QTest::keyClick(other, Qt::Key_Tab);
        settle();
        ASSERT_TRUE(box->hasFocus());
        const int kept = page.verticalScrollBar()->value();
        turnWheel(box);
        EXPECT_NE(c.value(box), before) << "once focused the box takes the wheel";
        // Once the box takes the turn, the page does not move.
        EXPECT_EQ(page.verticalScrollBar()->value(), kept);
    }
}

TEST(DesktopHabitsTest, TheToolkitsOwnDialogsSpeakRussianWhileNumbersKeepTheDeclaredLocale) {
    QtApplicationScope qt;
    // The locale is read before the translation is installed, to compare with afterwards.
    const QLocale declared;
    ASSERT_TRUE(installToolkitTranslation(*QCoreApplication::instance()));
    // A second install still reports success.
    EXPECT_TRUE(installToolkitTranslation(*QCoreApplication::instance()));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Отмена");
    // The print dialog's own words.
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Печать");
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "&Options >>"), "&Параметры >>");
    // The translation changes words only: the default locale keeps its name.
    EXPECT_EQ(QLocale().name(), declared.name());
}

}  // namespace
}  // namespace kavro::test
