#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>

#include <QtTest/qtestspontaneevent.h>

#include "ui/core/widgets/toolkit_translation.h"
#include "ui/core/widgets/wheel_needs_focus.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// One turn of the wheel away from the user over the widget's middle, as the mouse sends it: the
// toolkit hands on only such a wheel event that a widget left unused.
void turnWheel(QWidget* widget) {
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QCoreApplication::instance()->notify(widget, &wheel);
}

TEST(DesktopHabitsTest, AnUnfocusedBoxLeavesTheWheelToThePageAndAFocusedOneTakesIt) {
    QtApplicationScope qt;
    WheelNeedsFocus::install(*QCoreApplication::instance());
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
             box->addItems({"Нет", "Принтер 1", "Принтер 2"});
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QScrollArea page;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        QWidget* box = c.make();
        box->setFocusPolicy(Qt::StrongFocus);
        auto* other = new QPushButton("Сохранить");
        column->addWidget(other);
        column->addWidget(box);
        column->addSpacing(2000);
        page.setWidget(content);
        page.resize(400, 300);
        page.show();
        QApplication::setActiveWindow(&page);
        other->setFocus();
        settle();
        const QString before = c.value(box);

        turnWheel(box);
        EXPECT_EQ(c.value(box), before) << "the value is not turned unseen";
        EXPECT_GT(page.verticalScrollBar()->value(), 0) << "the page scrolls instead";

        box->setFocus();
        settle();
        ASSERT_TRUE(box->hasFocus());
        turnWheel(box);
        EXPECT_NE(c.value(box), before) << "once focused the box takes the wheel";
    }
}

TEST(DesktopHabitsTest, TheToolkitsOwnDialogsSpeakRussianWhileNumbersKeepTheDeclaredLocale) {
    QtApplicationScope qt;
    const QLocale declared;
    ASSERT_TRUE(installToolkitTranslation(*QCoreApplication::instance()));
    EXPECT_TRUE(installToolkitTranslation(*QCoreApplication::instance()));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Отмена");
    // The print dialog's own words.
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Печать");
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "&Options >>"), "&Параметры >>");
    EXPECT_EQ(QLocale().name(), declared.name());
}

}  // namespace
}  // namespace kavro::test
