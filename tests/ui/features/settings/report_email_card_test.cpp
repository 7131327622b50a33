// The report e-mail card of "Настройки" as it is laid out in the 700×800 window and on a laptop:
// every field and check box at its full height, none over another, and no red line of a sending
// that never happened.

#include "ui/features/settings/report_email_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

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
