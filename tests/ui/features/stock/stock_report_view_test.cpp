// The stock page through the real start-up and shell: the turnover with its filter and the
// batches of a product, the batches about to expire, and the problems tab reconciling a card
// stock edited behind the journal.

#include "ui/features/stock/stock_report_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <future>

#include "core/time/period.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "data/services/database/database_service.h"
#include "data/stock/costing_service.h"
#include "domain/stock/batch.h"
#include "domain/stock/document_line_input.h"
#include "domain/stock/product_input.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/widgets/card_list_model.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/reason_dialog.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/stock/stock_cards.h"
#include "ui/features/stock/stock_dialogs.h"
#include "ui/kavro_app.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/stock_view_model.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// Formatted money puts a non-breaking space before the ruble sign, so the expected strings are
// built with it.
const QString kNbsp = QStringLiteral("\u00A0");
// One day as an Instant offset; the hour offsets below are written as 3600.
constexpr Instant kDay = 24 * 60 * 60;

TEST(StockCardsTest, ExpiryReadsAsDaysLeftOrExpired) {
    const Instant now = localInstant(2026, 3, 10, 12);
    struct Case {
        Instant expires;
        QString subtitle;
        bool warning;
    };
    // Days are counted in whole days, rounded down. Five days and an hour ahead reads 5, while
    // five hours ahead and exactly now both read 0 with no warning. Three hours past reads as
    // expired today, and two days and a minute past reads 2 days ago, both with the warning icon.
    const Case cases[] = {
        {now + 5 * kDay + 3600, "Осталось 5 дн. · остаток 2,50 кг", false},
        {now + 5 * 3600, "Осталось 0 дн. · остаток 2,50 кг", false},
        {now, "Осталось 0 дн. · остаток 2,50 кг", false},
        {now - 3 * 3600, "Срок истёк сегодня · остаток 2,50 кг", true},
        {now - 2 * kDay - 60, "Срок истёк 2 дн. назад · остаток 2,50 кг", true},
    };
    for (const Case& c : cases) {
        // The batch has 2.5 left at a unit cost of 1000 minor units, so its value is 10,00 × 2.5 =
        // 25,00 ₽. Its batch number is empty, so the title is built from the id 7.
        const Batch batch(7, now - 30 * kDay, Money::fromMinor(1000), 4, 2.5, c.expires, "", "", "кг");
        const CardLook look = expiringCard(batch, now);
        EXPECT_EQ(look.subtitle, c.subtitle) << (c.expires - now);
        EXPECT_EQ(look.icon == AppIcons::Kind::warning, c.warning) << look.subtitle.toStdString();
        EXPECT_EQ(look.title, "Партия №7");
        EXPECT_EQ(look.value, "25,00" + kNbsp + "₽");
    }
    const Batch numbered(8, now, Money::fromMinor(3333), 3, 0, now + kDay, "Л-15", "Ферма");
    // A batch that has its own number shows that number as the title in place of the id.
    EXPECT_EQ(expiringCard(numbered, now).title, "Л-15");
    // With nothing left the batch card gets the check icon. Its title joins the receipt date with
    // the unit cost (3333 minor units, shown as 33,33 ₽), and its subtitle lists received and
    // remaining amounts, the supplier and the expiry date.
    const CardLook used = batchCard(numbered, "кг");
    EXPECT_EQ(used.icon, AppIcons::Kind::check) << "a used-up batch";
    EXPECT_EQ(used.subtitle,
              "поступило 3 кг · осталось 0 кг · Ферма · годен до " + QString::fromStdString(localDateText(now + kDay)));
    EXPECT_EQ(used.title, QString::fromStdString(localDateText(now)) + " · по 33,33" + kNbsp + "₽");
    // barcodeIn pulls the barcode out of a duplicate-barcode issue text and returns an empty
    // string for any other issue text.
    EXPECT_EQ(DuplicateBarcodeDialog::barcodeIn("Штрихкод 460123 у товаров: Чай, Кофе"), "460123");
    EXPECT_EQ(DuplicateBarcodeDialog::barcodeIn("ПИН-код 1234 повторяется"), "");
}

// Each test runs the real start-up and logs in with the default PIN before touching the stock
// page.
class StockReportViewTest : public UiTest {
protected:
    void SetUp() override {
        start();
        loginWithPin(defaultPin);
    }

    StockViewModel& stock() { return app().registry().get<StockViewModel>(); }
    BackgroundReads& reads() { return app().registry().get<BackgroundReads>(); }
    SqliteConnection& db() { return repository().database().db(); }

    // Every product here sells at 200,00 ₽ and costs 100,00 ₽. The cost is what the stock values
    // and batch values below are computed from.
    Product addProduct(const std::string& name, double stock, const std::string& barcode = {},
                       const std::string& unit = "шт") {
        ProductInput input;
        input.name = name;
        input.unit = unit;
        input.barcode = barcode;
        input.price = Money::fromMinor(20000);
        input.cost = Money::fromMinor(10000);
        input.openingStock = stock;
        return repository().products().saveProduct(input);
    }
    // Posts a receipt document with one line at 100,00 ₽ a unit, optionally from a supplier, and
    // returns the document id.
    std::int64_t receive(const Product& product, double quantity, std::optional<std::int64_t> supplier = {}) {
        DocumentLineInput line{Money::fromMinor(10000), product, quantity};
        return repository().documents().createDocument({line}, "", supplier, std::nullopt, "receipt");
    }

    // Returns the stock page once its first load has been asked for and has come back.
    StockReportView* page() {
        // The page asks for its figures once its first frame is out, and the load says so at once.
        QSignalSpy asked(&stock(), &StockViewModel::changed);
        child<QToolButton>(window_.get(), "nav_stock")->click();
        // QTRY_VERIFY returns from the enclosing function on failure, so it runs inside a void
        // lambda here, because page() returns a pointer.
        [&] { QTRY_VERIFY(!asked.isEmpty()); }();
        waitForReads();
        return child<StockReportView>(window_.get(), "stockPage");
    }
    template <class T = QWidget>
    static T* child(QObject* within, const QString& name) {
        T* found = within->findChild<T*>(name);
        // Throwing instead of returning null makes a missing widget fail the test with its object
        // name.
        if (found == nullptr) throw std::logic_error("no widget " + name.toStdString());
        return found;
    }
    static void click(QWidget* within, const QString& name) {
        QTest::mouseClick(child<QAbstractButton>(within, name), Qt::LeftButton);
        settle();
    }
    // Waits for the background worker to drain, then settles so its results are delivered to the
    // widgets.
    void waitForReads() {
        reads().waitIdle();
        settle();
    }
    // Returns an empty string both when no snack bar exists yet and when it is hidden.
    static QString messageIn(QWidget* window) {
        SnackBar* bar = SnackBar::existing(window);
        return bar != nullptr && bar->isVisible() ? bar->text() : QString();
    }
    // Gathers the subtitleRole text of every row, so a whole list can be compared in one
    // expectation.
    static QStringList subtitles(const CardListModel& model) {
        QStringList list;
        for (int row = 0; row < model.rowCount(); ++row) {
            list << model.index(row, 0).data(CardListModel::subtitleRole).toString();
        }
        return list;
    }
};

TEST_F(StockReportViewTest, ProblemsTabReconcilesACardEditedBehindTheJournal) {
    const Product salt = addProduct("Соль", 5);
    addProduct("Чай", 1, "4600000000001");
    // The card now says 8 while its journal and its opening batch still hold 5. Together with the
    // two issues below this gives three problems.
    db().execute("UPDATE products SET stock = 8 WHERE id = ?", {salt.id()});
    db().execute("INSERT INTO integrity_issues (kind, details) VALUES ('duplicate_pin', 'ПИН-код повторяется')");
    db().execute(
        "INSERT INTO integrity_issues (kind, details) VALUES ('duplicate_barcode', 'Штрихкод 4600000000001 у двух')");

    StockReportView* view = page();
    auto* problemsTab = child<QPushButton>(view, "problemsSegment");
    // The tab counts the single discrepancy plus the two inserted issues: 3.
    EXPECT_EQ(problemsTab->text(), "Проблемы (3)");
    EXPECT_FALSE(problemsTab->icon().isNull());
    problemsTab->click();
    settle();
    // The problems tab is index 2; the turnover tab is index 0.
    EXPECT_EQ(view->tab(), 2);
    auto* problems = child<QWidget>(view, "stockProblems");
    // Discrepancy cards are named by product id, so the test can find the salt card among several.
    auto* card = child<QWidget>(problems, "discrepancy_" + QString::number(salt.id()));
    EXPECT_EQ(child<ListRow>(card, "listRow")->subtitle(), "остаток 8 шт, по движениям 5 шт — разница 3 шт");
    // The opening stock's batch holds 5 too: both are brought to the card.
    EXPECT_EQ(child<QLabel>(card, "batchesLine")->text(), "в партиях 5 шт при остатке 8 шт");
    view->resize(900, 640);
    saveScreenshot(*view, "stock_problems");

    // Without a reason the repository refuses, and the discrepancy stays.
    click(card, "reconcileButton");
    auto* question = child<ReasonDialog>(view, "reasonDialog");
    EXPECT_EQ(question->windowTitle(), "Выровнять остаток по движениям?");
    EXPECT_EQ(child<QLabel>(question, "confirmContent")->text(),
              "Соль: остаток 8 шт, по движениям 5 шт, в партиях 5 шт.\n"
              "В журнал добавится корректирующее движение — история останется полной.\n"
              "Недостающие 3 шт добавятся партией «Сверка остатка» по средней себестоимости.");
    // The dialog is accepted with its reason field left empty.
    click(question, "confirmAccept");
    waitForReads();
    EXPECT_EQ(messageIn(view), "Укажите причину исправления");
    // The view model still lists the salt discrepancy after the refused attempt.
    EXPECT_EQ(stock().discrepancies()->size(), 1u);

    click(child<QWidget>(problems, "discrepancy_" + QString::number(salt.id())), "reconcileButton");
    question = child<ReasonDialog>(view, "reasonDialog");
    // With a reason given, the reconciliation goes through.
    question->field().setText("Пересчитали полку");
    click(question, "confirmAccept");
    waitForReads();
    EXPECT_TRUE(stock().discrepancies()->empty());
    EXPECT_EQ(problems->findChild<QWidget*>("discrepancy_" + QString::number(salt.id())), nullptr);
    EXPECT_EQ(problemsTab->text(), "Проблемы (2)");
    // Reconciling adds a corrective journal movement; it does not lower the card, which stays at
    // 8.
    EXPECT_EQ(db().scalar("SELECT stock FROM products WHERE id = ?", {salt.id()}).toDouble().value_or(0), 8)
        << "the card stays";

    // The products that carry the barcode now.
    const std::vector<SqlRow> issues = *stock().issues();
    ASSERT_EQ(issues.size(), 2u);
    // The test relies on issues() listing the barcode issue first, even though it was inserted
    // second.
    const QString duplicate = "issue_" + QString::number(issues[0]["id"].toInt().value_or(0));
    const QString other = "issue_" + QString::number(issues[1]["id"].toInt().value_or(0));
    // Only the duplicate-barcode issue offers a list of products; the PIN issue has neither that
    // button nor a subtitle.
    EXPECT_EQ(child<QWidget>(problems, other)->findChild<QPushButton*>("showDuplicatesButton"), nullptr);
    EXPECT_EQ(child<ListRow>(child<QWidget>(problems, other), "listRow")->subtitle(), "");
    click(child<QWidget>(problems, duplicate), "showDuplicatesButton");
    auto* dialog = child<DuplicateBarcodeDialog>(view, "duplicateBarcodeDialog");
    EXPECT_EQ(dialog->windowTitle(), "Штрихкод 4600000000001");
    const auto rows = dialog->findChildren<ListRow*>();
    // Only Чай carries the barcode now, with its stock of 1 and price of 200,00 ₽.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->title(), "Чай");
    EXPECT_EQ(rows[0]->subtitle(), "остаток 1 шт · цена 200,00" + kNbsp + "₽");
    click(dialog, "duplicateBarcodeClose");

    // Resolving both issues leaves no problems, so the tab drops its count and the empty label
    // shows.
    click(child<QWidget>(problems, other), "resolveIssueButton");
    click(child<QWidget>(problems, duplicate), "resolveIssueButton");
    waitForReads();
    EXPECT_FALSE(stock().hasProblems());
    EXPECT_EQ(problemsTab->text(), "Проблемы");
    EXPECT_TRUE(child<QLabel>(problems, "problemsEmpty")->isVisible());
}

TEST_F(StockReportViewTest, ProblemsTabShowsBatchesThatDifferFromTheStockWhileTheJournalAgrees) {
    // The journal holds each card's 5; only the open batches were changed behind it.
    const Product buckwheat = addProduct("Гречка", 5);
    const Product rice = addProduct("Рис", 5);
    // Only the batches change: buckwheat has 2 fewer than its card and rice 2.5 more, while the
    // journal still agrees with both cards.
    db().execute("UPDATE stock_batches SET qty_left = 3 WHERE product_id = ?", {buckwheat.id()});
    db().execute("UPDATE stock_batches SET qty_left = 7.5 WHERE product_id = ?", {rice.id()});
    // A long name and a big stock, to see the card at both widths.
    const Product flour = addProduct(std::string(80, 'M'), 1250000.5, {}, "кг");
    db().execute("UPDATE stock_batches SET qty_left = 1000000 WHERE product_id = ?", {flour.id()});
    // The journal row count is taken before any reconciliation, to check at the end that none was
    // added.
    const std::int64_t journalRows = db().scalar("SELECT COUNT(*) FROM stock_movements").integer();

    StockReportView* view = page();
    child<QPushButton>(view, "problemsSegment")->click();
    settle();
    auto* problems = child<QWidget>(view, "stockProblems");
    for (const auto& [width, height] : {std::pair{700, 800}, std::pair{1366, 768}}) {
        view->resize(width, height);
        saveScreenshot(*view, "stock_problems_batches_" + QString::number(width));
    }
    // The flour is reconciled through the view model directly, bypassing the dialog, before the
    // per-card dialog checks below.
    stock().reconcile(flour.id(), "Пересчитали склад");
    waitForReads();
    const struct {
        const Product& product;
        QString batchesLine;
        QString question;
    } cases[] = {
        {buckwheat, "в партиях 3 шт при остатке 5 шт",
         "Гречка: остаток 5 шт, в партиях 3 шт.\nНедостающие 2 шт добавятся партией «Сверка остатка» по средней "
         "себестоимости."},
        {rice, "в партиях 7,50 шт при остатке 5 шт",
         "Рис: остаток 5 шт, в партиях 7,50 шт.\nЛишние 2,50 шт спишутся с партий, начиная с самых старых."},
    };
    // Each card shows a zero difference against the journal, because only the batches disagree.
    // The dialog offers to add a batch for a shortfall and to write off from the oldest batches
    // for a surplus.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product.name());
        auto* card = child<QWidget>(problems, "discrepancy_" + QString::number(c.product.id()));
        EXPECT_EQ(child<ListRow>(card, "listRow")->subtitle(), "остаток 5 шт, по движениям 5 шт — разница 0 шт");
        EXPECT_EQ(child<QLabel>(card, "batchesLine")->text(), c.batchesLine);
        click(card, "reconcileButton");
        auto* question = child<ReasonDialog>(view, "reasonDialog");
        EXPECT_EQ(question->windowTitle(), "Выровнять партии по остатку?");
        EXPECT_EQ(child<QLabel>(question, "confirmContent")->text(), c.question);
        saveScreenshot(*question, "stock_reconcile_batches_" + QString::number(c.product.id()));
        question->field().setText("Пересчитали партии");
        click(question, "confirmAccept");
        waitForReads();
    }
    view->resize(700, 640);
    saveScreenshot(*view, "stock_problems_batches_done");
    EXPECT_FALSE(stock().hasProblems());
    // What the dialog promised: the batches brought to the card, no journal row.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM stock_movements").integer(), journalRows);
    // Both products' batches now total their card's 5: buckwheat by 2 added, rice by 2.5 written
    // off.
    for (const Product* product : {&buckwheat, &rice}) {
        EXPECT_DOUBLE_EQ(db().scalar("SELECT TOTAL(qty_left) FROM stock_batches WHERE product_id = ?", {product->id()})
                             .toDouble()
                             .value_or(0),
                         5);
    }
    // The flour's batches were raised from 1 000 000 to its card's 1 250 000.5.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT TOTAL(qty_left) FROM stock_batches WHERE product_id = ?", {flour.id()})
                         .toDouble()
                         .value_or(0),
                     1250000.5);
}

TEST_F(StockReportViewTest, AWindowBackFromTheTaskBarKeepsItsFiguresWhileOpeningThePageReadsThemAgain) {
    addProduct("Соль", 5);
    StockReportView* view = page();
    // The spy starts after the first load, so it only sees loads caused by what follows.
    QSignalSpy loads(&stock(), &StockViewModel::changed);
    window_->setWindowState(Qt::WindowMinimized);
    settle();
    window_->setWindowState(Qt::WindowNoState);
    settle();
    waitForReads();
    EXPECT_TRUE(view->isVisible());
    // Minimising and restoring the window must not count as showing the page again.
    EXPECT_TRUE(loads.isEmpty()) << "restoring the window read the figures again";
    EXPECT_FALSE(child<QLabel>(view, "stockLoading")->isVisible());

    child<QToolButton>(window_.get(), "nav_pos")->click();
    settle();
    // Leaving for the pos page and coming back does start a fresh load.
    page();
    EXPECT_FALSE(loads.isEmpty()) << "the page shown again reads its figures";
}

TEST_F(StockReportViewTest, WhileTheFiguresLoadNoEmptyStateOrCountShows) {
    // The worker is held on a read of its own, so the page's load waits behind it.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The worker runs one read at a time. This read blocks until release is set, so the page's own
    // load queues behind it. The lambda waits, then returns 0 through the comma operator.
    reads().run(
        &stock(), [released](KavroRepository&) { return released.wait(), 0; }, [](int) {});
    child<QToolButton>(window_.get(), "nav_stock")->click();
    auto* view = child<StockReportView>(window_.get(), "stockPage");
    // The first frame, before the load is even asked for, already says it is loading.
    EXPECT_TRUE(child<QLabel>(view, "stockLoading")->isVisibleTo(view));
    EXPECT_FALSE(child<QCheckBox>(view, "onlyWithMovementSwitch")->isVisibleTo(view));
    // Waits until the page's load has been requested and is pending behind the held read.
    [&] { QTRY_VERIFY(stock().loading()); }();
    settleEvents();

    EXPECT_TRUE(child<QLabel>(view, "stockLoading")->isVisible());
    EXPECT_FALSE(child<QLabel>(view, "turnoverEmpty")->isVisible());
    EXPECT_FALSE(child<QLabel>(view, "stockValues")->isVisible());
    // While loading, neither tab shows a count, not even a zero.
    EXPECT_EQ(child<QPushButton>(view, "expiringSegment")->text(), "Сроки годности");
    EXPECT_EQ(child<QPushButton>(view, "problemsSegment")->text(), "Проблемы");
    child<QPushButton>(view, "expiringSegment")->click();
    settleEvents();
    EXPECT_FALSE(child<QLabel>(view, "expiringEmpty")->isVisible());
    child<QPushButton>(view, "problemsSegment")->click();
    settleEvents();
    // The problems page has no empty-state label at all while loading, so a pending load never
    // reads as a passed check.
    EXPECT_EQ(view->findChild<QLabel*>("problemsEmpty"), nullptr);
    view->resize(900, 640);
    saveScreenshot(*view, "stock_loading");

    // Releasing the held read lets the queued load run. Afterwards the loading label goes and the
    // counts appear, zero here.
    release.set_value();
    waitForReads();
    EXPECT_FALSE(child<QLabel>(view, "stockLoading")->isVisible());
    EXPECT_TRUE(child<QLabel>(view, "problemsEmpty")->isVisible());
    EXPECT_EQ(child<QPushButton>(view, "expiringSegment")->text(), "Сроки годности (0)");
}

TEST_F(StockReportViewTest, AFailedLoadShowsItsErrorAndNeverThatTheCheckPassed) {
    addProduct("Соль", 5);
    // Renaming the table makes the load's problem query fail.
    db().exec("ALTER TABLE integrity_issues RENAME TO integrity_issues_away");
    StockReportView* view = page();
    child<QPushButton>(view, "problemsSegment")->click();
    settle();

    auto* error = child<QLabel>(view, "stockLoadError");
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().startsWith("Не удалось загрузить остатки: ")) << error->text().toStdString();
    // The error text carries the failing table's name along with the fixed prefix.
    EXPECT_TRUE(error->text().contains("integrity_issues")) << error->text().toStdString();
    // A failed load creates no "nothing found" label and no empty turnover message either.
    EXPECT_EQ(view->findChild<QLabel*>("problemsEmpty"), nullptr);
    EXPECT_FALSE(child<QLabel>(view, "turnoverEmpty")->isVisible());
    view->resize(700, 640);
    saveScreenshot(*view, "stock_load_failed");

    // The next load that succeeds puts the page right.
    db().exec("ALTER TABLE integrity_issues_away RENAME TO integrity_issues");
    // The load is started by hand here, since nothing on the page triggers a new one.
    stock().load();
    waitForReads();
    EXPECT_FALSE(error->isVisible());
    EXPECT_TRUE(child<QLabel>(view, "problemsEmpty")->isVisible());
}

TEST_F(StockReportViewTest, AFileWithManyDiscrepanciesListsTheFirstAndCountsTheRest) {
    // Three products more than the list shows, each inserted with a card stock of 1 and no journal
    // rows, so every one is a discrepancy.
    const int products = static_cast<int>(StockViewModel::listedDiscrepancies) + 3;
    for (int i = 0; i < products; ++i) {
        // Numbering from 1000 keeps every name at four digits, so the name order matches the
        // insertion order.
        db().execute("INSERT INTO products (name, stock) VALUES (?, 1)", {"Товар " + std::to_string(1000 + i)});
    }
    StockReportView* view = page();
    auto* problemsTab = child<QPushButton>(view, "problemsSegment");
    EXPECT_EQ(problemsTab->text(), "Проблемы (" + QString::number(products) + ")");
    problemsTab->click();
    settle();
    auto* problems = child<QWidget>(view, "stockProblems");
    // Only listedDiscrepancies cards are built; the other 3 are summed up in one line.
    EXPECT_EQ(problems->findChildren<QPushButton*>("reconcileButton").size(),
              static_cast<int>(StockViewModel::listedDiscrepancies));
    EXPECT_EQ(child<QLabel>(problems, "moreDiscrepancies")->text(),
              "И ещё 3 товара с расхождением: они появятся здесь, когда эти будут исправлены.");
    // The first by name are the ones listed.
    EXPECT_EQ(stock().discrepancies()->front().name(), "Товар 1000");
    // The listed ones are the first listedDiscrepancies names, ending at 1000 +
    // listedDiscrepancies − 1.
    EXPECT_EQ(stock().discrepancies()->back().name(),
              "Товар " + std::to_string(1000 + StockViewModel::listedDiscrepancies - 1));
}

TEST_F(StockReportViewTest, TurnoverFilterAndBatches) {
    const Supplier farm = repository().suppliers().saveSupplier(std::nullopt, "Ферма", "", "");
    const Product milk = addProduct("Молоко", 0);
    receive(milk, 2, farm.id());
    addProduct("Пустой", 0);
    addProduct("Старый запас", 4);

    StockReportView* view = page();
    EXPECT_EQ(view->tab(), 0);
    CardListModel& model = view->turnoverModel();
    // The product with no stock and no movement is left out while the filter is on.
    ASSERT_EQ(model.rowCount(), 2) << "the empty product is hidden";
    EXPECT_EQ(model.index(0, 0).data().toString(), "Молоко");
    // The opening stock of 4 shows as incoming within today's period, alongside the 2 received.
    EXPECT_EQ(subtitles(model), (QStringList{"начало 0 · приход 2 · расход 0 · конец 2 шт",
                                             "начало 0 · приход 4 · расход 0 · конец 4 шт"}));
    // Stock value goes from 0 to (2 + 4) × 100,00 ₽ cost = 600,00 ₽.
    EXPECT_EQ(child<QLabel>(view, "stockValues")->text(),
              "Стоимость склада: было 0,00" + kNbsp + "₽, стало 600,00" + kNbsp + "₽");
    view->resize(900, 640);
    saveScreenshot(*view, "stock_turnover");

    // The filter switches over rows already read.
    auto* filter = child<QCheckBox>(view, "onlyWithMovementSwitch");
    EXPECT_TRUE(filter->isChecked());
    filter->click();
    // Toggling the filter queues no background read; the model is refiltered from rows already
    // loaded.
    EXPECT_EQ(reads().pending(), 0) << "nothing is read again";
    EXPECT_EQ(model.rowCount(), 3);
    filter->click();
    EXPECT_EQ(model.rowCount(), 2);

    auto* list = child<QListView>(view, "turnoverList");
    // Clicking the first row, Молоко, opens its batches.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model.index(0, 0)).center());
    settle();
    auto* batches = child<QDialog>(view, "batchesDialog");
    EXPECT_EQ(batches->windowTitle(), "Партии · Молоко");
    auto* batchList = child<QListView>(batches, "batchesList");
    ASSERT_EQ(batchList->model()->rowCount(), 1);
    // The one batch comes from the receipt: 2 received, 2 left, from the supplier Ферма, worth 2 ×
    // 100,00 ₽ = 200,00 ₽.
    EXPECT_EQ(batchList->model()->index(0, 0).data(CardListModel::subtitleRole).toString(),
              "поступило 2 шт · осталось 2 шт · Ферма");
    EXPECT_EQ(batchList->model()->index(0, 0).data(CardListModel::valueRole).toString(), "200,00" + kNbsp + "₽");
    click(batches, "batchesClose");

    // A product that never received anything has no batches to show.
    filter->click();
    // With the filter off, the empty product is the second row.
    ASSERT_EQ(model.index(1, 0).data().toString(), "Пустой");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model.index(1, 0)).center());
    settle();
    auto* none = child<QDialog>(view, "batchesDialog");
    EXPECT_TRUE(child<QLabel>(none, "batchesEmpty")->isVisible());
    click(none, "batchesClose");
    // The filter is turned back on, so the period check below sees the same two rows.
    filter->click();

    // Tomorrow nothing moves: stock held is listed with equal opening and closing.
    const Instant tomorrow = localStartOfDay(AppClock().now()) + kDay;
    // A period with no movements lists each product with equal opening and closing stock, and the
    // value stays at 600,00 ₽ on both sides.
    stock().setPeriod(tomorrow, tomorrow);
    waitForReads();
    EXPECT_EQ(subtitles(model), (QStringList{"начало 2 · приход 0 · расход 0 · конец 2 шт",
                                             "начало 4 · приход 0 · расход 0 · конец 4 шт"}));
    EXPECT_EQ(child<QLabel>(view, "stockValues")->text(),
              "Стоимость склада: было 600,00" + kNbsp + "₽, стало 600,00" + kNbsp + "₽");
}

TEST_F(StockReportViewTest, ExpiringTabAndASingleDayPeriod) {
    const Instant now = AppClock().now();
    const Product yoghurt = addProduct("Йогурт", 0);
    const std::int64_t document = receive(yoghurt, 3);
    // The yoghurt batch expired three hours ago, so it lists as expired today.
    db().execute("UPDATE stock_batches SET expires_at = ? WHERE document_id = ?",
                 {Period::formatForSql(now - 3 * 3600), document});
    // A cheese by weight: 2,5 кг at 595 996,00 ₽ a kilogram, 1 489 990,00 ₽ in all, under an
    // 80-letter batch number.
    ProductInput cheeseInput;
    cheeseInput.name = "Сыр Российский весовой";
    cheeseInput.unit = "кг";
    // The cheese sells at 700 000,00 ₽; the receipt below brings 2.5 kg at 595 996,00 ₽ a
    // kilogram.
    cheeseInput.price = Money::fromMinor(70000000);
    const Product cheese = repository().products().saveProduct(cheeseInput);
    const std::int64_t cheeseReceipt = repository().documents().createDocument(
        {DocumentLineInput{Money::fromMinor(59599600), cheese, 2.5}}, "", std::nullopt, std::nullopt, "receipt");
    // Expires in two days and an hour, so it reads as 2 days left, under an 80-letter batch
    // number.
    db().execute("UPDATE stock_batches SET expires_at = ?, batch_number = ? WHERE document_id = ?",
                 {Period::formatForSql(now + 2 * kDay + 3600),
                  "Партия сыра выдержанного шесть месяцев из молока коров альпийских лугов Швейцарии", cheeseReceipt});

    // The repository already finds both batches before the page opens, so the page's count is
    // tested against a known figure.
    ASSERT_EQ(repository().costing().expiring().size(), 2u);
    StockReportView* view = page();
    EXPECT_EQ(stock().expiring()->size(), 2u);
    auto* expiringTab = child<QPushButton>(view, "expiringSegment");
    EXPECT_EQ(expiringTab->text(), "Сроки годности (2)");
    expiringTab->click();
    settle();
    // Each rest in its own product's unit.
    EXPECT_EQ(subtitles(view->expiringModel()),
              (QStringList{"Срок истёк сегодня · остаток 3 шт", "Осталось 2 дн. · остаток 2,50 кг"}));
    for (const QSize size : {QSize(1280, 720), QSize(700, 800)}) {
        window_->resize(size);
        settle();
        saveScreenshot(*window_, QStringLiteral("stock_expiring-%1").arg(size.width()));
    }

    // One day chosen covers the whole of it, not just its first instant.
    const Instant today = localStartOfDay(now);
    stock().setPeriod(today, today);
    // Setting the period starts a load at once.
    EXPECT_TRUE(stock().loading());
    waitForReads();
    EXPECT_FALSE(stock().loading());
    ASSERT_EQ(stock().turnoverCount(), 2);
    // Both receipts were posted after today's start, so 3 + 2.5 = 5.5 incoming shows that the
    // period runs to the end of the chosen day; a period ending at its first instant would give 0.
    EXPECT_DOUBLE_EQ(stock().turnoverRow(0).incoming() + stock().turnoverRow(1).incoming(), 5.5);
    const QString day = QString::fromStdString(localDateText(today));
    // A one-day period shows the same date on both sides of the dash.
    EXPECT_EQ(child<QPushButton>(view, "stockPeriodButton")->text(), day + " — " + day);
}

}  // namespace
}  // namespace kavro::test
