/*
 * Tests InventoryViewModel, which holds three lists, active products, archived products and
 * warehouse documents, read off the UI thread through the fixture's reads. A load replaces all
 * three when it arrives and emits changed once; setSearch rereads only the two product lists with
 * the typed text, and a newer search replaces a pending one. Writes go through the view model,
 * refused ones throw with no signal and no reload, and each accepted write emits recorded and
 * reloads all three lists while keeping the search. The tests compare list handles taken before
 * and after a step to tell which lists were replaced.
 */
#include <QSignalSpy>
#include <chrono>
#include <thread>

#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "domain/stock/product_input.h"
#include "till_view_model_fixture.h"

namespace kavro::test {
namespace {

using InventoryViewModelTest = TillViewModelFixture;

std::vector<std::string> names(const std::vector<Product>& products) {
    // Product names in the order the list holds them.
    std::vector<std::string> result;
    for (const Product& p : products) result.push_back(p.name());
    return result;
}

TEST_F(InventoryViewModelTest, LoadSplitsTheCatalogueAndASearchRereadsOnlyTheProducts) {
    const Product old = addProduct("Кофе в зёрнах", rub(500), 1);
    // Archived through the repository, so it appears only in the archived list.
    repo().products().archiveProduct(old.id());
    QSignalSpy changed(inventory.get(), &InventoryViewModel::changed);

    // Read off the UI thread: what the view model holds changes when the lists arrive.
    inventory->load();
    // Nothing changes before the worker delivers: no signal yet and an empty archived list.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(inventory->archivedProducts()->empty());
    reads->waitIdle();
    EXPECT_EQ(changed.count(), 1);
    // The fixture's two active products; the archived coffee is kept apart.
    EXPECT_EQ(names(*inventory->products()), (std::vector<std::string>{"Кофе молотый", "Чай чёрный"}));
    EXPECT_EQ(names(*inventory->archivedProducts()), (std::vector<std::string>{"Кофе в зёрнах"}));

    const auto documents = inventory->documents();
    // The upper-case text still matches the lower-case names.
    inventory->setSearch("КОФЕ");
    EXPECT_EQ(inventory->search(), "КОФЕ");
    EXPECT_TRUE(inventory->searching());
    reads->waitIdle();
    EXPECT_FALSE(inventory->searching());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(names(*inventory->products()), (std::vector<std::string>{"Кофе молотый"}));
    EXPECT_EQ(names(*inventory->archivedProducts()), (std::vector<std::string>{"Кофе в зёрнах"}));
    // The search left the documents list as it was; only the product lists were read again.
    EXPECT_EQ(inventory->documents(), documents);

    inventory->setSearch("нет такого");
    reads->waitIdle();
    // Text matching nothing empties both product lists.
    EXPECT_TRUE(inventory->products()->empty());
    EXPECT_TRUE(inventory->archivedProducts()->empty());
    EXPECT_EQ(inventory->documents(), documents);
}

TEST_F(InventoryViewModelTest, OnlyTheTextTypedLastLands) {
    QSignalSpy changed(inventory.get(), &InventoryViewModel::changed);
    // Keys typed while the worker is busy: one listing lands, the last text's.
    reads->run(
        inventory.get(),
        [](KavroRepository&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return 0;
        },
        [](int) {});
    for (const char* text : {"к", "ко", "коф", "кофе", "чай"}) inventory->setSearch(text);
    reads->waitIdle();
    // Only the last text's listing lands, with a single changed.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(inventory->search(), "чай");
    EXPECT_EQ(names(*inventory->products()), (std::vector<std::string>{"Чай чёрный"}));

    // A write's reload after a search takes the search's text and lands once.
    inventory->setSearch("кофе");
    // The write's reload uses the pending search "кофе", and the earlier search result never lands
    // separately.
    inventory->archiveProduct(teaId);
    reads->waitIdle();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(names(*inventory->products()), (std::vector<std::string>{"Кофе молотый"}));
}

TEST_F(InventoryViewModelTest, AFailedReadIsReportedAndLeavesTheListsAsTheyWere) {
    QSignalSpy failed(inventory.get(), &InventoryViewModel::loadFailed);
    QSignalSpy changed(inventory.get(), &InventoryViewModel::changed);
    const auto products = inventory->products();
    // Over the bound of a typed search: refused on the worker.
    inventory->setSearch(std::string(300, 'x'));
    reads->waitIdle();
    // The failure emits loadFailed once; changed is not emitted and the products handle stays the
    // one held before.
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(inventory->searching());
    EXPECT_EQ(inventory->products(), products);
}

TEST_F(InventoryViewModelTest, EveryWriteReloadsAllThreeListsAndKeepsTheSearch) {
    // The search is set before the writes, and every reload below keeps it.
    inventory->setSearch("чай");
    reads->waitIdle();
    QSignalSpy changed(inventory.get(), &InventoryViewModel::changed);
    QSignalSpy recorded(inventory.get(), &InventoryViewModel::recorded);
    const auto before = std::make_tuple(inventory->products(), inventory->archivedProducts(), inventory->documents());

    inventory->archiveProduct(teaId);
    reads->waitIdle();
    EXPECT_EQ(changed.count(), 1);
    // All three handles differ from those held before, so each list was replaced by the reload.
    EXPECT_NE(inventory->products(), std::get<0>(before));
    EXPECT_NE(inventory->archivedProducts(), std::get<1>(before));
    EXPECT_NE(inventory->documents(), std::get<2>(before));
    // With the search "чай" and tea archived, no active product matches.
    EXPECT_TRUE(inventory->products()->empty());
    EXPECT_EQ(names(*inventory->archivedProducts()), (std::vector<std::string>{"Чай чёрный"}));

    inventory->restoreProduct(teaId);
    reads->waitIdle();
    EXPECT_EQ(names(*inventory->products()), (std::vector<std::string>{"Чай чёрный"}));

    ProductInput input;
    input.name = "Чай зелёный";
    input.price = rub(180);
    // saveProduct returns the saved product at once; the lists catch up only after the worker
    // delivers.
    const Product saved = inventory->saveProduct(input);
    EXPECT_EQ(saved.name(), "Чай зелёный");
    reads->waitIdle();
    EXPECT_EQ(names(*inventory->products()), (std::vector<std::string>{"Чай зелёный", "Чай чёрный"}));

    inventory->deleteProducts({saved.id()});
    reads->waitIdle();
    EXPECT_EQ(names(*inventory->products()), (std::vector<std::string>{"Чай чёрный"}));
    // Four writes (archive, restore, save, delete), four reloads.
    EXPECT_EQ(changed.count(), 4);
    // Each of them tells the reports, whose stock value and low stock it changed.
    EXPECT_EQ(recorded.count(), 4);
    EXPECT_EQ(inventory->search(), "чай");
}

TEST_F(InventoryViewModelTest, ARefusedSaveChangesNothingAndACodeProposalWritesNothing) {
    addProduct("Сахар", rub(90), 5, "4600000000017");
    inventory->load();
    reads->waitIdle();
    QSignalSpy changed(inventory.get(), &InventoryViewModel::changed);
    const auto products = inventory->products();

    ProductInput twin;
    twin.name = "Сахар-рафинад";
    twin.price = rub(120);
    twin.barcode = "4600000000017";
    // A second product with the same barcode is refused by throwing, and the products handle is
    // unchanged.
    EXPECT_THROW(inventory->saveProduct(twin), std::exception);
    EXPECT_EQ(inventory->products(), products);

    const std::int64_t before = count("SELECT COUNT(*) FROM products");
    // Proposing a code writes no product row and starts no reload.
    const std::string code = inventory->generateProductCode();
    EXPECT_FALSE(code.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM products"), before);
    EXPECT_EQ(inventory->products(), products);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(InventoryViewModelTest, WarehouseDocumentsAndTheirCancelsAreWrittenThroughItAndReloaded) {
    QSignalSpy changed(inventory.get(), &InventoryViewModel::changed);
    QSignalSpy recorded(inventory.get(), &InventoryViewModel::recorded);
    const Supplier supplier = repo().suppliers().saveSupplier(std::nullopt, "ООО «Чайный дом»", "", "");

    // A receipt of 4 teas at 95 ₽ each from the saved supplier.
    inventory->createDocument({DocumentLineInput{.cost = rub(95), .product = product(teaId), .quantity = 4}},
                              "Поставка", supplier.id(), std::nullopt, "receipt");
    reads->waitIdle();
    ASSERT_EQ(inventory->documents()->size(), 1u);
    EXPECT_EQ(inventory->documents()->front().type(), "receipt");
    EXPECT_EQ(inventory->documents()->front().supplierName(), "ООО «Чайный дом»");
    const auto& products = *inventory->products();
    const auto tea = std::find_if(products.begin(), products.end(), [&](const Product& p) { return p.id() == teaId; });
    ASSERT_NE(tea, products.end());
    // The fixture's 10 teas plus the 4 received make 14.
    EXPECT_EQ(tea->stock(), 14);

    // A refused cancel reloads nothing and tells nobody.
    const std::int64_t id = inventory->documents()->front().id();
    // A blank reason is refused at once: counts stay at the single write's 1.
    EXPECT_EQ(TillFixture::refusal([&] { inventory->cancelDocument(id, " "); }), "Укажите причину отмены");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(recorded.count(), 1);
    // Cancelling the receipt takes the 4 back out of stock, 14 − 4 = 10, and counts as a second
    // write.
    inventory->cancelDocument(id, "Пришёл не тот чай");
    reads->waitIdle();
    EXPECT_EQ(inventory->documents()->front().status(), DocumentStatus::cancelled);
    EXPECT_EQ(product(teaId).stock(), 10);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(recorded.count(), 2);
}

}  // namespace
}  // namespace kavro::test
