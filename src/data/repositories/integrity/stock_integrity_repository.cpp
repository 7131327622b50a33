#include "data/repositories/integrity/stock_integrity_repository.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/errors/format_exception.h"
#include "core/text/number_text.h"
#include "core/text/trim.h"
#include "core/text/typed_text.h"
#include "core/time/period.h"
#include "data/audit/audit_service.h"
#include "data/db/name_sort_keys.h"
#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_statement.h"
#include "data/repositories/shared/product_journals.h"
#include "data/repositories/shared/shared_steps.h"
#include "data/services/database/database_service.h"
#include "data/stock/costing_service.h"
#include "domain/models/row_fields.h"
#include "domain/stock/quantity_rounding.h"

namespace kavro {

namespace {

// What a difference of two quantities kept to the thousandth is off by at the most.
constexpr double kNoise = 1e-9;

}  // namespace

StockIntegrityRepository::StockIntegrityRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit,
                                                   CostingService& costing)
    : database_(database), steps_(steps), audit_(audit), costing_(costing) {}

SqliteConnection& StockIntegrityRepository::_db() { return database_.db(); }

std::vector<StockDiscrepancy> StockIntegrityRepository::checkStockIntegrity() {
    // A row at a time, along the journal's product index: only the few products that differ are
    // kept, where holding or sorting the whole catalogue costs a big shop hundreds of MB.
    std::vector<StockDiscrepancy> found;
    forEachProductJournal(_db(), std::nullopt, [&](const SqliteStatement& product, const ProductJournal& journal) {
        if (std::optional<StockDiscrepancy> d = discrepancyOf(product, journal)) found.push_back(std::move(*d));
    });
    firstByName(found);
    return found;
}

void StockIntegrityRepository::reconcileStock(std::int64_t productId, const std::string& reason) {
    const std::string why = trim(reason);
    if (looksBlank(why)) throw FormatException("Укажите причину исправления");
    requireTypedText(why, "Причина");
    database_.transaction([&] {
        const std::optional<StockDiscrepancy> found = _stockDiscrepancy(productId);
        if (!found) throw FormatException("Расхождения по товару нет");
        const StockDiscrepancy& d = *found;
        // The card is the truth here: the journal and the batches are brought to it, the card
        // stays as it is.
        if (d.journalDiffers()) {
            // To the thousandth, as every journal row is, without the noise of the difference; a
            // gap finer than that (a card or rows of an older file or another program) is met as
            // it is, or the journal would differ still.
            const double gap = d.stock() - d.journal();
            const double rounded = roundedQuantity(gap);
            steps_.recordMovement(productId, StockMovementType::adjust, "Сверка остатка: " + why,
                                  MovementRef::reconcile, std::nullopt,
                                  std::abs(rounded - gap) <= kNoise ? rounded : gap);
        }
        std::string before = "журнал " + shortestDecimal(d.journal());
        if (d.batchesDiffer()) {
            costing_.settleBatches(productId, "Сверка остатка");
            before += ", в партиях " + shortestDecimal(d.batches());
        }
        audit_.record("stock.reconciled", "product",
                      {.entityId = productId,
                       .oldValue = before,
                       .newValue = "остаток " + shortestDecimal(d.stock()),
                       .reason = why});
    });
}

std::vector<SqlRow> StockIntegrityRepository::integrityIssues() {
    return _db().query("SELECT * FROM integrity_issues WHERE resolved_at IS NULL ORDER BY id DESC");
}

void StockIntegrityRepository::resolveIntegrityIssue(std::int64_t id) {
    const int changed = _db().execute("UPDATE integrity_issues SET resolved_at = ? WHERE id = ?",
                                      {Period::formatForSql(clock_.now()), id});
    if (changed == 0) throw FormatException("Проблема не найдена");
    audit_.record("stock.reconciled", "integrity_issue", {.entityId = id, .newValue = "отмечено как разобранное"});
}

std::optional<StockDiscrepancy> StockIntegrityRepository::_stockDiscrepancy(std::int64_t productId) {
    const std::optional<SqlRow> row = _db().queryOne(
        "SELECT p.id, p.name, p.unit, p.stock, "
        "COALESCE((SELECT SUM(m.qty) FROM stock_movements m WHERE m.product_id = p.id), 0) AS journal, "
        "COALESCE((SELECT SUM(b.qty_left) FROM stock_batches b WHERE b.product_id = p.id AND b.qty_left > 0), 0) "
        "AS batches FROM products p WHERE p.id = ?",
        {productId});
    if (!row) return std::nullopt;
    StockDiscrepancy d({.id = (*row)["id"].integer(),
                        .name = (*row)["name"].text(),
                        .unit = (*row)["unit"].isNull() ? std::string("шт") : (*row)["unit"].text(),
                        .stock = RowFields::numberOf((*row)["stock"]),
                        .journal = RowFields::numberOf((*row)["journal"]),
                        .batches = RowFields::numberOf((*row)["batches"])});
    if (!d.hasDifference()) return std::nullopt;
    return d;
}

}  // namespace kavro
