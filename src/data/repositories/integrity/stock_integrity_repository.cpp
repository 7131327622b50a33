#include "data/repositories/integrity/stock_integrity_repository.h"

#include <algorithm>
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
#include "data/repositories/shared/shared_steps.h"
#include "data/services/database/database_service.h"
#include "data/stock/costing_service.h"
#include "domain/models/row_fields.h"

namespace kavro {

StockIntegrityRepository::StockIntegrityRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit,
                                                   CostingService& costing)
    : database_(database), steps_(steps), audit_(audit), costing_(costing) {}

SqliteConnection& StockIntegrityRepository::_db() { return database_.db(); }

std::vector<StockDiscrepancy> StockIntegrityRepository::checkStockIntegrity() {
    return _stockDiscrepancies(std::nullopt);
}

void StockIntegrityRepository::reconcileStock(std::int64_t productId, const std::string& reason) {
    const std::string why = trim(reason);
    if (why.empty()) throw FormatException("Укажите причину исправления");
    requireTypedText(why, "Причина");
    database_.transaction([&] {
        const std::vector<StockDiscrepancy> found = _stockDiscrepancies(productId);
        if (found.empty()) throw FormatException("Расхождения по товару нет");
        const StockDiscrepancy& d = found.front();
        // The card is the truth here: the journal and the batches are brought to it, the card
        // stays as it is.
        if (d.journalDiffers()) {
            steps_.recordMovement(productId, StockMovementType::adjust, "Сверка остатка: " + why,
                                  MovementRef::reconcile, std::nullopt, d.stock() - d.journal());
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

std::vector<StockDiscrepancy> StockIntegrityRepository::_stockDiscrepancies(std::optional<std::int64_t> productId) {
    std::string sql =
        "SELECT p.id, p.name, p.unit, p.stock, "
        "COALESCE((SELECT SUM(m.qty) FROM stock_movements m WHERE m.product_id = p.id), 0), "
        "COALESCE((SELECT SUM(b.qty_left) FROM stock_batches b WHERE b.product_id = p.id AND b.qty_left > 0), 0) "
        "FROM products p";
    std::vector<SqlValue> params;
    if (productId) {
        sql += " WHERE p.id = ?";
        params.emplace_back(*productId);
    }

    // Read a row at a time and ordered here: only the few products that differ are kept, where
    // holding or sorting the whole catalogue costs a big shop hundreds of MB.
    struct Found {
        std::string key;
        StockDiscrepancy discrepancy;
    };
    std::vector<Found> found;
    SqliteStatement rows = _db().prepare(sql);
    rows.bindAll(params);
    while (rows.step()) {
        StockDiscrepancy d({.id = rows.column(0).integer(),
                            .name = rows.text(1),
                            .unit = rows.isNull(2) ? std::string("шт") : rows.text(2),
                            .stock = RowFields::numberOf(rows.column(3)),
                            .journal = RowFields::numberOf(rows.column(4)),
                            .batches = RowFields::numberOf(rows.column(5))});
        if (d.hasDifference()) found.push_back({{}, std::move(d)});
    }
    // In RUNOCASE's order of names, equal names by id.
    const NameSortKeys keys;
    for (Found& f : found) f.key = keys.of(f.discrepancy.name());
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.key != b.key ? a.key < b.key : a.discrepancy.id() < b.discrepancy.id();
    });
    std::vector<StockDiscrepancy> discrepancies;
    discrepancies.reserve(found.size());
    for (Found& f : found) discrepancies.push_back(std::move(f.discrepancy));
    return discrepancies;
}

}  // namespace kavro
