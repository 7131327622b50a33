// A long random day of the shop: receipts, sales, returns, every warehouse document and their
// cancellations, new products with opening stock, archiving and restoring, in any order. After
// each step the open batches of every product hold exactly what its card holds (nothing while
// it is below zero), and the integrity check agrees.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/integrity/stock_integrity_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/returns/returns_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/stores/stores_repository.h"
#include "data/repositories/till_fixture.h"
#include "domain/stock/counted_units.h"
#include "domain/stock/document_line_input.h"
#include "domain/stock/product_input.h"

namespace kavro {
namespace {

using test::kop;

// Fixture for one long random run on top of TillFixture. It keeps the ids of every product,
// warehouse document and sale made so far, so later steps can pick an earlier document to cancel
// or an earlier sale to return.
class StockBatchesSequenceTest : public test::TillFixture {
protected:
    void SetUp() override {
        // The base setup runs first because db(), repo() and the coffee and tea ids used below
        // come from it.
        TillFixture::SetUp();
        // Coffee is counted in pieces, the tea weighed.
        db().execute("UPDATE products SET unit = 'кг' WHERE id = ?", {teaId});
        // The run starts with these two products; step() appends each product it creates, so later
        // steps can land on new products too.
        products = {coffeeId, teaId};
        // The id of the second warehouse is kept because transfers go into it, and the transfer
        // step needs it to tell the source warehouse's stock from stock already moved.
        secondWarehouse = repo().stores().saveWarehouse("Склад у кассы", 1).id();
    }

    // Reads the card again on every call, so the value reflects the last step, including
    // cancellations.
    double stockOf(std::int64_t productId) { return product(productId).stock(); }

    // A quantity of the product: of a weighed one whole units, halves or thousandths, from the
    // smallest the program takes up; of one counted in pieces whole pieces.
    double quantityUpTo(double most, bool pieces) {
        const double whole = std::floor(most);
        // A product counted in pieces always takes branch 0. A weighed one picks branch 0 (whole
        // units), 1 (halves) or 2 (thousandths) with equal odds, and a branch that does not fit
        // falls through to thousandths.
        switch (pieces ? 0 : std::uniform_int_distribution<int>(0, 2)(random)) {
            case 0:
                // For example, most = 2.7 gives a whole number from 1 to 2.
                if (whole >= 1) return static_cast<double>(std::uniform_int_distribution<int>(1, int(whole))(random));
                // A pieces product with less than one unit allowed still gets 1, because the
                // thousandths fallback below is only for weighed goods.
                if (pieces) return 1;
                break;
            case 1:
                // Halves up to most: with most = 2.7, int(5.4) = 5, so the result is one of 0.5 to
                // 2.5.
                if (most >= 0.5) return 0.5 * std::uniform_int_distribution<int>(1, int(most * 2))(random);
                break;
            default:
                break;
        }
        // A random share of most, cut down to thousandths, and never less than 0.001. For example,
        // most = 0.4 and a draw of 0.5 give 0.2.
        return std::max(0.001, std::floor(most * 1000 * std::uniform_real_distribution<double>(0, 1)(random)) / 1000);
    }

    std::int64_t anyProduct() {
        // Uniform over every product known so far, including ones created during the run.
        return products[std::uniform_int_distribution<std::size_t>(0, products.size() - 1)(random)];
    }

    void document(const std::string& type, std::int64_t productId, double quantity,
                  std::optional<std::int64_t> target = std::nullopt) {
        // Each document gets a random unit cost between kop(1000) and kop(20000), so batches carry
        // different costs under both costing methods.
        const Money cost = kop(std::uniform_int_distribution<std::int64_t>(1'000, 20'000)(random));
        // Records the new document's id so the cancel step can pick it later. The target warehouse
        // is passed only by transfers.
        documents.push_back(repo().documents().createDocument(
            {{.cost = cost, .product = product(productId), .quantity = quantity}}, "", std::nullopt, target, type));
    }

    // One step of the day; returns what it did, for the failure message.
    std::string step() {
        const std::int64_t productId = anyProduct();
        // Stock and unit are read before the action. The failure message reports the stock the
        // step started from.
        const double stock = stockOf(productId);
        const bool inPieces = countedInWholes(product(productId).unit());
        std::ostringstream did;
        did << "product " << productId << " at " << stock << ": ";
        // There are fourteen outcomes: receipts and sales take two each, cancellations three, and
        // every other action one. Value 13 falls to the archive step.
        switch (std::uniform_int_distribution<int>(0, 13)(random)) {
            case 0:
            case 1: {
                const double q = quantityUpTo(20, inPieces);
                document("receipt", productId, q);
                did << "receipt " << q;
                break;
            }
            case 2:
            case 3:
                // A sale never takes more than the card holds. The stock can go below zero only
                // through the other steps.
                if (stock >= 0.001) {
                    const double q = quantityUpTo(stock, inPieces);
                    sales.push_back(sellForCash({{productId, q}}).id());
                    did << "sale " << q;
                }
                break;
            case 4:
                if (!sales.empty()) {
                    // Picks any earlier sale, even one for another product. For each line with at
                    // least 0.001 not yet returned, it returns part of that rest.
                    const std::int64_t saleId =
                        sales[std::uniform_int_distribution<std::size_t>(0, sales.size() - 1)(random)];
                    for (const SaleLine& line : repo().sales().saleLines(saleId)) {
                        const double left = line.quantity() - line.returnedQuantity();
                        // Fully returned lines are skipped, so a return never exceeds what was
                        // sold.
                        if (left < 0.001) continue;
                        const double q = quantityUpTo(left, inPieces);
                        repo().returns().returnSaleItems(cashierId, {{.quantity = q, .saleItemId = line.id()}}, saleId);
                        did << "return " << q << " of sale " << saleId;
                    }
                }
                break;
            case 5: {
                const char* outgoing[] = {"writeoff", "internal_use", "supplier_return"};
                // Write-offs, internal use and returns to the supplier all need stock on hand and
                // take at most the card stock.
                if (stock >= 0.001) {
                    const char* type = outgoing[std::uniform_int_distribution<int>(0, 2)(random)];
                    const double q = quantityUpTo(stock, inPieces);
                    document(type, productId, q);
                    did << type << " " << q;
                }
                break;
            }
            case 6: {
                const double counted =
                    std::uniform_int_distribution<int>(0, 3)(random) == 0 ? 0 : quantityUpTo(15, inPieces);
                document("inventory", productId, counted);
                did << "count to " << counted;
                break;
            }
            case 7: {
                const double q = quantityUpTo(5, inPieces);
                document("surplus", productId, q);
                did << "surplus " << q;
                break;
            }
            case 8: {
                double holding = 0;
                // Holding ends as the quantity in a warehouse other than the second one. If
                // several are listed, the last such entry wins.
                for (const WarehouseStock& held : repo().documents().stockByWarehouse(productId)) {
                    if (held.warehouseId() != secondWarehouse) holding = held.quantity();
                }
                // The transfer is capped by both the card stock and what the source warehouse
                // holds, so it never moves goods that are not there.
                const double most = std::min(stock, holding);
                if (most >= 0.001) {
                    const double q = quantityUpTo(most, inPieces);
                    document("transfer", productId, q, secondWarehouse);
                    did << "transfer " << q;
                } else {
                    // With nothing to move, the step places an order instead, so this outcome
                    // still produces a document.
                    document("order", productId, quantityUpTo(10, inPieces));
                    did << "order";
                }
                break;
            }
            case 9:
            case 10:
            case 11:
                if (!documents.empty()) {
                    const std::size_t at = std::uniform_int_distribution<std::size_t>(0, documents.size() - 1)(random);
                    const std::int64_t documentId = documents[at];
                    // The id leaves the list before the cancel call, so a document is never picked
                    // twice. This also holds when the cancel is refused.
                    documents.erase(documents.begin() + static_cast<std::ptrdiff_t>(at));
                    // The number is read before cancelling, while the document is still found by
                    // its id.
                    did << "cancel " << repo().documents().documentById(documentId)->number();
                    repo().documents().cancelDocument(documentId, "ошибка");
                }
                break;
            case 12: {
                ProductInput input;
                input.name = "Товар " + std::to_string(products.size() + 1);
                input.price = kop(std::uniform_int_distribution<std::int64_t>(5'000, 30'000)(random));
                input.cost = kop(4'000);
                // Every other new product is weighed.
                const bool weighed = products.size() % 2 == 1;
                input.unit = weighed ? "кг" : "шт";
                input.openingStock =
                    std::uniform_int_distribution<int>(0, 1)(random) == 0 ? 0 : quantityUpTo(12, !weighed);
                products.push_back(repo().products().saveProduct(input).id());
                did << "new product with " << input.openingStock;
                break;
            }
            default: {
                // Archiving and restoring right away leaves the product active. Batches must
                // survive the round trip.
                repo().products().archiveProduct(productId);
                repo().products().restoreProduct(productId);
                const bool fifo = std::uniform_int_distribution<int>(0, 1)(random) == 0;
                // The costing method is switched at random, so later steps run under both FIFO and
                // average cost.
                repo().settings().saveSettings({{"costing_method", fifo ? "fifo" : "average"}});
                did << "archived, restored, costing " << (fifo ? "fifo" : "average");
                break;
            }
        }
        return did.str();
    }

    void expectBatchesHoldTheShelf(const std::string& after) {
        for (const std::int64_t productId : products) {
            // Sum of the positive batch rests for this product.
            const double held =
                db().scalar("SELECT TOTAL(qty_left) FROM stock_batches WHERE product_id = ? AND qty_left > 0",
                            {productId})
                    .real();
            // Open batches must equal the card stock, or zero while the stock is negative. For
            // example, stock −2 allows no open batch. ASSERT only leaves this helper, so the
            // caller checks HasFatalFailure.
            ASSERT_NEAR(held, std::max(0.0, stockOf(productId)), 1e-6) << "product " << productId << " after " << after;
        }
        // No batch may be overdrawn beyond rounding noise.
        ASSERT_EQ(count("SELECT COUNT(*) FROM stock_batches WHERE qty_left < -1e-9"), 0) << after;
        // Every batch's rest follows from what its consumption rows took and gave back.
        ASSERT_EQ(count("SELECT COUNT(*) FROM stock_batches b WHERE abs(b.qty - b.qty_left - "
                        "(SELECT TOTAL(c.qty) FROM stock_batch_consumption c WHERE c.batch_id = b.id)) > 1e-9"),
                  0)
            << after;
        // The repository's own integrity check must report no problems.
        ASSERT_TRUE(repo().stockIntegrity().checkStockIntegrity().empty()) << after;
    }

    // A fixed seed makes every run take the same steps, so a failing step can be reproduced.
    std::mt19937 random{20260310};
    std::vector<std::int64_t> products;
    std::vector<std::int64_t> documents;
    std::vector<std::int64_t> sales;
    std::int64_t secondWarehouse = 0;
};

TEST_F(StockBatchesSequenceTest, OpenBatchesHoldTheCardStockAfterEveryStep) {
    // Counts FormatException refusals. Any other exception escapes and fails the test.
    int refusals = 0;
    for (int i = 0; i < 400; ++i) {
        std::string did;
        try {
            did = step();
        } catch (const FormatException& refused) {
            // A refusal changes nothing; the day goes on.
            did = std::string("refused: ") + refused.what();
            ++refusals;
            std::cerr << did << "\n";
        }
        // The check runs after every step, refused ones included, because a refusal must leave the
        // batches as they were.
        expectBatchesHoldTheShelf("step " + std::to_string(i) + " (" + did + ")");
        // Stops at the first broken step, since every later step would fail on the same damage.
        if (HasFatalFailure()) return;
    }
    // The day went where it matters: below zero and back, with documents cancelled on the way.
    EXPECT_GT(count("SELECT COUNT(*) FROM stock_batch_consumption WHERE ref_type = 'shortfall'"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM stock_batch_consumption WHERE ref_type = 'document_cancel' AND qty < 0"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM sale_returns"), 0);
    // Fewer than 20 refusals in 400 steps means nearly every step really acted.
    EXPECT_LT(refusals, 20);
}

}  // namespace
}  // namespace kavro
