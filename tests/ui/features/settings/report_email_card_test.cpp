// The report e-mail card of "Настройки" as it is laid out in the 700×800 window and on a laptop:
// every field and check box at its full height, none over another, and no red line of a sending
// that never happened.

#include "ui/features/settings/report_email_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "screen_size.h"
#include "settings_test_base.h"

namespace kavro::test {
namespace {

class ReportEmailCardTest : public SettingsTest {
protected:
    ReportEmailCard& card() { return child<ReportEmailCard>(page(), "reportEmailCard"); }
    void showCard() {
        auto* scroll = page().findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        scroll->ensureWidgetVisible(&card(), 0, 0);
        settle();
    }
};

TEST_F(ReportEmailCardTest, EveryRowHasItsHeightAndNoneCoversAnother) {
    startAndLogin();
    const struct {
        const char* name;
        QSize screen;
        QSize window;
    } places[] = {{"700", {1400, 840}, {700, 800}}, {"1366", {1366, 768}, {1366, 720}}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        ScopedScreenSize screen(place.screen);
        window_->resize(place.window);
        settle();
        child<QLineEdit>(card(), "recipientsField").setText(QStringLiteral("owner@shop.ru, buh@shop.ru"));
        showCard();
        std::vector<QWidget*> rows = {&child(card(), "recipientsField"), &child(card(), "frequencyField"),
                                      &child(card(), "reportEnabledSwitch"), &child(card(), "saveScheduleButton"),
                                      &child(card(), "sendTestReportButton")};
        for (QCheckBox* chip : card().findChildren<QCheckBox*>()) {
            if (chip->objectName().startsWith("sectionChip_")) rows.push_back(chip);
        }
        for (QWidget* row : rows) {
            SCOPED_TRACE(row->objectName().toStdString());
            EXPECT_GE(row->height(), row->sizeHint().height());
        }
        for (std::size_t a = 0; a < rows.size(); ++a) {
            for (std::size_t b = a + 1; b < rows.size(); ++b) {
                const QRect first(rows[a]->mapTo(&card(), QPoint(0, 0)), rows[a]->size());
                const QRect second(rows[b]->mapTo(&card(), QPoint(0, 0)), rows[b]->size());
                EXPECT_FALSE(first.intersects(second))
                    << rows[a]->objectName().toStdString() << " over " << rows[b]->objectName().toStdString();
            }
        }
        saveScreenshot(card(), QStringLiteral("report_email_card_%1").arg(QLatin1String(place.name)));
    }
}

// The wheel that passes over «Периодичность» on its way down the page scrolls the page and leaves
// the frequency as it was, in the active window of the real start-up.
TEST_F(ReportEmailCardTest, TheWheelOverTheFrequencyScrollsThePage) {
    startAndLogin();
    const ScopedScreenSize screen({1400, 840});
    window_->resize(700, 800);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    showCard();
    auto& frequency = child<QComboBox>(card(), "frequencyField");
    auto* scroll = page().findChild<QScrollArea*>();
    ASSERT_EQ(frequency.currentText(), QStringLiteral("Каждый день"));
    // The page where it can scroll on under the pointer.
    scroll->verticalScrollBar()->setValue(0);
    scroll->ensureWidgetVisible(&frequency, 0, 0);
    settle();
    const int start = scroll->verticalScrollBar()->value();
    ASSERT_LT(start, scroll->verticalScrollBar()->maximum());

    turnWheel(&frequency);
    turnWheel(&frequency);
    EXPECT_GT(scroll->verticalScrollBar()->value(), start);
    EXPECT_EQ(frequency.currentText(), QStringLiteral("Каждый день"));
    EXPECT_FALSE(frequency.hasFocus());
}

TEST_F(ReportEmailCardTest, ASampleWithNobodyToSendToIsRefusedWithoutARedLineOnTheCard) {
    startAndLogin();
    click(page(), "sendTestReportButton");
    EXPECT_EQ(snackBarText(), "Укажите электронную почту получателя");
    // Nothing was sent, so there is no failed sending to tell of: not now, and not when the page
    // is read again.
    EXPECT_NE(stored("report_email_last_error"), "Укажите электронную почту получателя");
    admin().load();
    settle();
    EXPECT_FALSE(child<QLabel>(card(), "lastErrorText").isVisible());
}

}  // namespace
}  // namespace kavro::test
