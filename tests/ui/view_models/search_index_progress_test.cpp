#include "ui/view_models/search_index_progress.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/repositories/backups/backups_repository.h"
#include "data/repositories/products/products_repository.h"
#include "till_view_model_fixture.h"

namespace kavro::test {
namespace {

// Long enough for a build to be under way when the listing that starts it returns.
constexpr int kBuildTimeout = 120000;

class SearchIndexProgressTest : public TillViewModelFixture {
protected:
    void SetUp() override {
        TillViewModelFixture::SetUp();
        repo().products().waitForSearchIndex();
    }

    // A catalogue big enough to take its build a while, restored from a backup: the restored
    // file has no index yet, and the next listing on this connection starts building one.
    void restoreABigCatalogue() {
        db().exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
            "INSERT INTO products (name, barcode) SELECT 'Товар ' || i, '46' || i FROM n");
        repo().backups().restoreBackup(repo().backups().createBackup());
    }

    static std::string expectedText(int percent) {
        return "Готовим поиск товаров: " + std::to_string(percent) + "\u00a0%";
    }
};

TEST_F(SearchIndexProgressTest, ShowsABuildFromTheListingThatStartsItUntilItEndsThenStopsPolling) {
    SearchIndexProgress progress(repo());
    EXPECT_FALSE(progress.progress());
    EXPECT_EQ(progress.text(), "");
    EXPECT_FALSE(progress.polling());

    restoreABigCatalogue();
    QSignalSpy changed(&progress, &SearchIndexProgress::changed);
    std::vector<std::optional<int>> seen;
    QObject::connect(&progress, &SearchIndexProgress::changed, [&] {
        seen.push_back(progress.progress());
        if (progress.progress()) {
            EXPECT_EQ(progress.text(), expectedText(*progress.progress()));
        }
    });
    // Answered from the table meanwhile: all of it, in order.
    const ProductPage page = repo().products().listProductsPage(false, "товар 3999", 0, 20);
    ASSERT_EQ(page.total, 11);
    EXPECT_EQ(page.products.front().name(), "Товар 3999");
    progress.check();
    ASSERT_TRUE(progress.progress()) << "the build was over before the listing returned";
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(progress.polling());

    QTRY_VERIFY_WITH_TIMEOUT(!progress.progress(), kBuildTimeout);
    EXPECT_EQ(progress.text(), "");
    EXPECT_FALSE(progress.polling());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_FALSE(seen.back());
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        ASSERT_TRUE(seen[i]);
        EXPECT_GE(*seen[i], 0);
        EXPECT_LT(*seen[i], 100);
        if (i > 0) {
            EXPECT_GT(*seen[i], *seen[i - 1]) << "a change signal without a change";
        }
    }

    // With no build, a look changes nothing and starts no timer.
    const auto signalsBefore = changed.count();
    progress.check();
    EXPECT_EQ(changed.count(), signalsBefore);
    EXPECT_FALSE(progress.polling());
}

struct Listing {
    const char* name;
    std::function<void(InventoryViewModel&, PosViewModel&)> list;
};

class SearchIndexProgressListingTest : public SearchIndexProgressTest, public ::testing::WithParamInterface<Listing> {};

TEST_P(SearchIndexProgressListingTest, AListingOfEitherTillViewModelShowsTheBuildItStarts) {
    SearchIndexProgress& progress = inventory->searchIndex();
    EXPECT_EQ(&pos->searchIndex(), &progress);
    // The fixture's first load built the small catalogue's index.
    QTRY_VERIFY_WITH_TIMEOUT(!progress.progress(), kBuildTimeout);
    restoreABigCatalogue();
    GetParam().list(*inventory, *pos);
    // Read off the UI thread: the build it starts shows once it has come back.
    reads->waitIdle();
    ASSERT_TRUE(progress.progress()) << "the build was over before the listing returned";
    QTRY_VERIFY_WITH_TIMEOUT(!progress.progress(), kBuildTimeout);
}

INSTANTIATE_TEST_SUITE_P(
    Listings, SearchIndexProgressListingTest,
    ::testing::Values(Listing{"Reload", [](InventoryViewModel& inventory, PosViewModel&) { inventory.load(); }},
                      Listing{"GoodsSearch",
                              [](InventoryViewModel& inventory, PosViewModel&) { inventory.setSearch("товар 12"); }},
                      Listing{"FurtherGoodsPage",
                              [](InventoryViewModel& inventory, PosViewModel&) {
                                  inventory.pagesOf(false)(
                                      &inventory, PageRead{.offset = 200, .limit = 200, .deliver = [](ProductPage) {}});
                              }},
                      Listing{"TillSearch",
                              [](InventoryViewModel& inventory, PosViewModel& pos) {
                                  pos.searchPage("товар", &inventory,
                                                 PageRead{.limit = 40, .deliver = [](ProductPage) {}});
                              }},
                      Listing{"TillSearchForEveryMatch",
                              [](InventoryViewModel&, PosViewModel& pos) { pos.searchProducts("товар 77"); }}),
    [](const ::testing::TestParamInfo<Listing>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavro::test
