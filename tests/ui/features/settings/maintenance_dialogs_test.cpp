/*
 * Drives the settings page's audit log and costing method dialogs through SettingsTest. Each test
 * starts the app, logs in, clicks a page button and finds the dialog the page created as its
 * child. Audit rows are read through BackgroundReads, so every step that changes the model's
 * filter is followed by waitIdle before rows are checked. The audit tests seed entries with
 * recordDiscounts and read them back through AuditLogModel and the static
 * AuditEntryDelegate::subtitle. The costing test checks the stored costing_method and the page
 * button's caption, first after Cancel and then after Save.
 */
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QRadioButton>

#include "data/audit/audit_service.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "settings_test_base.h"
#include "ui/features/settings/audit_entry_delegate.h"
#include "ui/features/settings/audit_log_dialog.h"
#include "ui/features/settings/costing_method_dialog.h"
#include "ui/view_models/audit_log_model.h"
#include "ui/view_models/background_reads.h"

namespace kavro::test {
namespace {

class MaintenanceDialogsTest : public SettingsTest {
protected:
    // Clicks the page's audit button, then waits for the background read the dialog started, so
    // rowCount is final when this returns. It throws instead of returning a reference to nothing
    // when the page made no dialog, which ends the test.
    AuditLogDialog& openAudit() {
        click(page(), "auditLogButton");
        auto* dialog = page().findChild<AuditLogDialog*>();
        if (dialog == nullptr) throw std::logic_error("no audit dialog");
        reads().waitIdle();
        return *dialog;
    }
    BackgroundReads& reads() { return app().registry().get<BackgroundReads>(); }
    // findText returns -1 for a title the combo does not hold, and index -1 clears the selection
    // without failing. Titles must therefore match the dialog's items exactly. The wait lets the
    // reload started by the index change finish.
    void chooseFilter(AuditLogDialog& dialog, const QString& title) {
        auto& filter = child<QComboBox>(dialog, "auditFilter");
        filter.setCurrentIndex(filter.findText(title));
        reads().waitIdle();
    }
    // Collects the action codes of every loaded row, keeping only the first of each, so a filter
    // that holds yields a one-item list whatever the row count.
    static QStringList actions(const AuditLogModel& model) {
        QStringList codes;
        for (int row = 0; row < model.rowCount(); ++row) codes << QString::fromStdString(model.entry(row).action());
        codes.removeDuplicates();
        return codes;
    }
    // Writes count sale.discount entries whose reasons end in 0 to count-1, in that order. With
    // the log listed newest first, the last one written is row 0: for a count of 3 that is "Скидка
    // 2".
    void recordDiscounts(int count) {
        for (int i = 0; i < count; ++i) {
            repository().audit().record(
                "sale.discount", "sale",
                {.oldValue = "100,00 ₽", .newValue = "90,00 ₽", .reason = "Скидка " + std::to_string(i)});
        }
    }
};

// Switching customers_enabled off and then on makes the newest entry a settings.changed. Its
// subtitle must name the setting by its page label and show the off → on values.
TEST_F(MaintenanceDialogsTest, TheLogNamesASettingAsTheSettingsPageDoes) {
    startAndLogin();
    repository().settings().saveSettings({{"customers_enabled", "0"}});
    repository().settings().saveSettings({{"customers_enabled", "1"}});
    AuditLogDialog& dialog = openAudit();
    ASSERT_GT(dialog.model().rowCount(), 0);
    ASSERT_EQ(dialog.model().entry(0).action(), "settings.changed");
    EXPECT_TRUE(
        AuditEntryDelegate::subtitle(dialog.model().index(0)).endsWith(" · Работа с покупателями: выкл. → вкл."))
        << AuditEntryDelegate::subtitle(dialog.model().index(0)).toStdString();
}

// A fresh log holds only the login entry. The discount filter then starts with no rows, so the
// list hides and the empty text takes its place.
TEST_F(MaintenanceDialogsTest, AuditFilterWithoutEntriesSaysSoAndWithEntriesListsOnlyThatAction) {
    startAndLogin();
    AuditLogDialog& dialog = openAudit();
    ASSERT_GT(dialog.model().rowCount(), 0);
    EXPECT_EQ(dialog.model().entry(0).action(), "login");
    EXPECT_EQ(dialog.model().data(dialog.model().index(0), Qt::DisplayRole).toString(), "Вход в программу");
    EXPECT_TRUE(AuditEntryDelegate::subtitle(dialog.model().index(0)).endsWith(" · Администратор"));
    EXPECT_FALSE(child(dialog, "auditEmptyText").isVisible());

    chooseFilter(dialog, "Скидки");
    EXPECT_EQ(dialog.model().rowCount(), 0);
    EXPECT_TRUE(child(dialog, "auditEmptyText").isVisible());
    EXPECT_FALSE(child(dialog, "auditList").isVisible());
    EXPECT_EQ(child<QLabel>(dialog, "auditEmptyText").text(),
              "Записей нет.\nДругие действия покажет фильтр «Показывать».");

    recordDiscounts(3);
    // Choosing the title already selected would not change the index and so would start no read.
    // The filter goes to all actions and back to force a new read that sees the three new rows.
    chooseFilter(dialog, "Все действия");
    chooseFilter(dialog, "Скидки");
    EXPECT_EQ(dialog.model().rowCount(), 3);
    EXPECT_EQ(actions(dialog.model()), QStringList{"sale.discount"});
    // Newest first; the change and the reason follow the time and the employee.
    EXPECT_TRUE(AuditEntryDelegate::subtitle(dialog.model().index(0))
                    .endsWith(" · Администратор · 100,00 ₽ → 90,00 ₽ · Скидка 2"))
        << AuditEntryDelegate::subtitle(dialog.model().index(0)).toStdString();
    saveScreenshot(dialog, "audit_log_discounts");
}

// 2·pageSize+50 rows take three reads: the first page on setFilter, then one per fetchMore, with
// the last returning 50 rows and ending canFetchMore. The reason checks fit a pageSize of 100: 250
// rows, newest reason 249, oldest 0.
TEST_F(MaintenanceDialogsTest, AuditLogIsReadAPageAtATimeAndAnOlderFiltersPageIsDropped) {
    startAndLogin();
    recordDiscounts(AuditLogModel::pageSize * 2 + 50);
    AuditLogModel model(reads());
    model.setFilter(std::string("sale.discount"));
    reads().waitIdle();
    EXPECT_EQ(model.rowCount(), AuditLogModel::pageSize);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    reads().waitIdle();
    model.fetchMore({});
    reads().waitIdle();
    EXPECT_EQ(model.rowCount(), AuditLogModel::pageSize * 2 + 50);
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_EQ(model.entry(0).reason(), "Скидка 249");
    EXPECT_EQ(model.entry(model.rowCount() - 1).reason(), "Скидка 0");

    // A filter chosen while the previous one's page is still being read wins, and a view asking
    // for more at each reset (as the tester does) reads no page twice.
    const QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The two filters are set back to back without waiting, so the first one's read can still be
    // running when the second is set. Only the login row may land in the model.
    model.setFilter(std::string("sale.discount"));
    model.setFilter(std::string("login"));
    reads().waitIdle();
    EXPECT_EQ(actions(model), QStringList{"login"});
    EXPECT_EQ(model.rowCount(), 1);
}

// Checking FIFO and pressing Cancel leaves both the stored value and the caption at average. Only
// Save stores fifo and closes the dialog.
TEST_F(MaintenanceDialogsTest, CostingMethodIsSavedOnlyBySaveAndNamedOnThePagesButton) {
    startAndLogin();
    click(page(), "costingButton");
    auto* dialog = page().findChild<CostingMethodDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(child<QRadioButton>(*dialog, "costingAverage").isChecked());
    child<QRadioButton>(*dialog, "costingFifo").setChecked(true);
    saveScreenshot(*dialog, "costing_dialog");
    click(*dialog, "costingCancel");
    EXPECT_EQ(stored("costing_method"), "average");
    EXPECT_EQ(child<QPushButton>(page(), "costingButton").text(), "Себестоимость: средняя");

    click(page(), "costingButton");
    dialog = page().findChild<CostingMethodDialog*>();
    ASSERT_NE(dialog, nullptr);
    child<QRadioButton>(*dialog, "costingFifo").setChecked(true);
    click(*dialog, "costingSave");
    EXPECT_EQ(page().findChild<CostingMethodDialog*>(), nullptr);
    EXPECT_EQ(stored("costing_method"), "fifo");
    EXPECT_EQ(child<QPushButton>(page(), "costingButton").text(), "Себестоимость: ФИФО");
}

}  // namespace
}  // namespace kavro::test
