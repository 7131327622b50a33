#include "ui/core/widgets/page_header.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <set>

#include "ui/core/widgets/list_row.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

class PageHeaderTest : public ::testing::Test {
protected:
    QtApplicationScope qt_;
    QWidget window_;
};

// A header or a list row with a subtitle, made while the main window is active, opens no window of
// its own, which would take the activation and leave the keyboard focus nowhere.
TEST_F(PageHeaderTest, SubtitledHeadersAndRowsLeaveTheActiveWindowActive) {
    window_.show();
    QApplication::setActiveWindow(&window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    PageHeader header("Сводка", "Главные показатели");
    header.setSubtitle("За месяц");
    ListRow row(nullptr, "Кофе молотый", "3 шт.", "600,00 ₽");
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window_);
    for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_FALSE(top->isVisible() && top != &window_);
}

TEST_F(PageHeaderTest, ActionsOnlyWhenGivenAndTheyWrapWhenSpaceRunsOut) {
    auto* layout = new QVBoxLayout(&window_);
    auto* bare = new PageHeader("Склад", "Документы");
    QList<QWidget*> actions;
    for (const char* text : {"Приход", "Списание", "Инвентаризация", "Перемещение"}) actions << new QPushButton(text);
    auto* header = new PageHeader("Товары", "Каталог", actions);
    layout->addWidget(bare);
    layout->addWidget(header);
    layout->addStretch(1);
    window_.show();

    EXPECT_EQ(bare->findChild<QWidget*>("pageActions"), nullptr);
    EXPECT_EQ(bare->title(), "Склад");
    EXPECT_EQ(bare->subtitle(), "Документы");
    QWidget* holder = header->findChild<QWidget*>("pageActions");
    ASSERT_NE(holder, nullptr);

    const auto lines = [&] {
        std::set<int> tops;
        for (QWidget* action : actions) {
            EXPECT_TRUE(holder->rect().contains(action->geometry())) << action->objectName().toStdString();
            tops.insert(action->y());
        }
        return tops.size();
    };
    window_.resize(1400, 300);
    settle();
    EXPECT_EQ(lines(), 1u);
    // The row ends at the right edge.
    EXPECT_EQ(actions.last()->geometry().right(), holder->rect().right());

    window_.resize(420, 300);
    settle();
    EXPECT_GT(lines(), 1u);
}

}  // namespace
}  // namespace kavro::test
