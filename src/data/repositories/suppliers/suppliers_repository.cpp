/*
 * Keeps suppliers with their requisites, and works out what is owed to each from posted receipt
 * and return documents and from the supplier_payments table. _accountSums reads both sources
 * grouped by supplier into Sums, and _accountOf turns one Sums into a SupplierAccount; the single
 * account, the debts list and the book all go through that pair. The statement lists the same
 * documents and payments as dated entries with a running balance. Paying a supplier inserts a
 * payment row and, for cash, a matching drawer movement, all in one transaction.
 */
#include "data/repositories/suppliers/suppliers_repository.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/errors/format_exception.h"
#include "core/money/typed_amount.h"
#include "core/text/trim.h"
#include "core/text/typed_text.h"
#include "core/time/typed_date.h"
#include "data/audit/audit_service.h"
#include "data/db/read_transaction.h"
#include "data/db/sqlite_connection.h"
#include "data/repositories/shared/open_balances.h"
#include "data/repositories/shared/shared_steps.h"
#include "data/repositories/shared/statement_entries.h"
#include "data/repositories/shared/summed_kopecks.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "data/services/database/database_service.h"
#include "domain/models/row_fields.h"
#include "domain/partners/inn.h"

namespace kavro {

namespace {

// Statement titles for the two document kinds; payments take their kind's own title.
const char* const kReceiptTitle = "Поступление товара";
const char* const kReturnTitle = "Возврат поставщику";

}  // namespace

SuppliersRepository::SuppliersRepository(DatabaseService& database, SharedSteps& steps, AuditService& audit,
                                         ShiftsRepository& shifts)
    : database_(database), steps_(steps), audit_(audit), shifts_(shifts) {}

SqliteConnection& SuppliersRepository::_db() { return database_.db(); }

std::vector<Supplier> SuppliersRepository::listSuppliers() {
    std::vector<Supplier> suppliers;
    // Russian order ignoring case, as the other name lists.
    for (const SqlRow& row :
         _db().query("SELECT * FROM suppliers WHERE archived = 0 ORDER BY name COLLATE RUNOCASE, id")) {
        suppliers.push_back(Supplier::fromMap(row));
    }
    return suppliers;
}

std::optional<Supplier> SuppliersRepository::supplierById(std::optional<std::int64_t> supplierId) {
    // An absent id and an unknown id both give no supplier; archived suppliers are still found
    // here.
    if (!supplierId) return std::nullopt;
    if (const std::optional<SqlRow> row = _db().queryOne("SELECT * FROM suppliers WHERE id = ?", {*supplierId})) {
        return Supplier::fromMap(*row);
    }
    return std::nullopt;
}

// Turns a missing supplier into the user-facing error that the writes and account reads rely on.
Supplier SuppliersRepository::_requireSupplier(std::int64_t supplierId) {
    std::optional<Supplier> supplier = supplierById(supplierId);
    if (!supplier) throw FormatException("Поставщик не найден");
    return std::move(*supplier);
}

Supplier SuppliersRepository::saveSupplier(std::optional<std::int64_t> id, const std::string& name,
                                           const std::string& note, const std::string& phone,
                                           const SupplierRequisites& requisites) {
    const std::string trimmedName = trim(name);
    // Name, INN, credit limit and payment days are checked first; an empty INN is allowed, any
    // other must match the INN format.
    if (looksBlank(trimmedName)) throw FormatException("Введите поставщика");
    const std::string inn = trim(requisites.inn());
    if (!inn.empty() && !isInnFormat(inn)) {
        throw FormatException("ИНН содержит 10 цифр у организации или 12 у предпринимателя");
    }
    if (requisites.creditLimitMoney() < Money::zero) {
        throw FormatException("Лимит задолженности не может быть отрицательным");
    }
    requireTypedAmount(requisites.creditLimitMoney());
    if (requisites.paymentDays() < 0) throw FormatException("Срок оплаты не может быть отрицательным");
    // Payment days run from 0 to kMaxPaymentDays inclusive.
    if (requisites.paymentDays() > kMaxPaymentDays) {
        throw FormatException("Срок оплаты не может быть больше " + std::to_string(kMaxPaymentDays) + " дней");
    }
    requireTypedText(trimmedName, "Поставщик");
    requireTypedText(trim(phone), "Телефон");
    requireTypedLines(trim(note), "Комментарий");
    // Every requisite text except the INN, checked above, must pass the typed-text check once
    // trimmed.
    for (const std::string* text :
         {&requisites.fullName(), &requisites.kpp(), &requisites.ogrn(), &requisites.legalAddress(),
          &requisites.actualAddress(), &requisites.bankName(), &requisites.bankBik(), &requisites.bankAccount(),
          &requisites.correspondentAccount(), &requisites.contactPerson(), &requisites.email(),
          &requisites.contractNumber()}) {
        requireTypedText(trim(*text), "Реквизиты");
    }
    if (requisites.contractDate()) requireTypedDate(*requisites.contractDate());

    std::vector<SqlValue> values;
    values.reserve(20);
    // Texts are stored trimmed, in the column order below after the name, which is put in front
    // afterwards.
    for (const std::string* text :
         {&phone, &note, &requisites.fullName(), &requisites.inn(), &requisites.kpp(), &requisites.ogrn(),
          &requisites.legalAddress(), &requisites.actualAddress(), &requisites.bankName(), &requisites.bankBik(),
          &requisites.bankAccount(), &requisites.correspondentAccount(), &requisites.contactPerson(),
          &requisites.email(), &requisites.contractNumber()}) {
        values.emplace_back(trim(*text));
    }
    values.insert(values.begin(), SqlValue(trimmedName));
    // With no contract date the column gets NULL; the values then end with payment days and limit,
    // nineteen in all, one per column and placeholder.
    values.push_back(requisites.contractDate() ? SqlValue(Period::formatForSql(*requisites.contractDate()))
                                               : SqlValue());
    values.emplace_back(requisites.paymentDays());
    values.emplace_back(requisites.creditLimitMoney().minor());
    const char* const columns =
        "name, phone, note, full_name, inn, kpp, ogrn, legal_address, actual_address, bank_name, bank_bik, "
        "bank_account, correspondent_account, contact_person, email, contract_number, contract_date, "
        "payment_days, credit_limit_minor";
    std::int64_t savedId = 0;
    if (!id) {
        _db().execute(std::string("INSERT INTO suppliers (") + columns +
                          ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      values);
        savedId = _db().lastInsertRowid();
    } else {
        // The update takes the same nineteen values plus the id for WHERE as the twentieth, hence
        // the reserve of 20.
        values.emplace_back(*id);
        _db().execute(
            "UPDATE suppliers SET name = ?, phone = ?, note = ?, full_name = ?, inn = ?, kpp = ?, ogrn = ?, "
            "legal_address = ?, actual_address = ?, bank_name = ?, bank_bik = ?, bank_account = ?, "
            "correspondent_account = ?, contact_person = ?, email = ?, contract_number = ?, contract_date = ?, "
            "payment_days = ?, credit_limit_minor = ? WHERE id = ?",
            values);
        savedId = *id;
    }
    // Reading the row back returns the supplier as stored; an edit of an unknown id ends in the
    // not-found error here.
    return _requireSupplier(savedId);
}

void SuppliersRepository::archiveSupplier(std::int64_t supplierId) {
    // Archiving only sets the flag: the row, its documents and payments stay, and it drops out of
    // listSuppliers.
    _db().execute("UPDATE suppliers SET archived = 1 WHERE id = ?", {supplierId});
}

std::unordered_map<std::int64_t, SuppliersRepository::Sums> SuppliersRepository::_accountSums(
    std::optional<std::int64_t> supplierId) {
    // Parameter 1 is always the current time, so the supplier id is bound as ?2 in the document
    // query.
    const std::string which = supplierId ? "supplier_id = ?2" : "supplier_id IS NOT NULL";
    std::vector<SqlValue> params = {Period::formatForSql(clock_.now())};
    if (supplierId) params.emplace_back(*supplierId);

    std::unordered_map<std::int64_t, Sums> sums;
    // Only posted receipts and supplier returns count; TOTAL gives 0.0 rather than NULL for an
    // empty group, which summedKopecks rounds to zero.
    for (const SqlRow& row : _db().query(
             "SELECT supplier_id, TOTAL(CASE WHEN type = 'receipt' THEN total_minor END) AS receipts, "
             "TOTAL(CASE WHEN type = 'supplier_return' THEN total_minor END) AS returns, "
             "TOTAL(CASE WHEN type = 'receipt' AND due_date < ?1 THEN total_minor END) AS past_due, "
             "MIN(CASE WHEN type = 'receipt' AND due_date < ?1 THEN due_date END) AS oldest_due "
             "FROM documents WHERE " +
                 which + " AND status = 'posted' AND type IN ('receipt', 'supplier_return') GROUP BY supplier_id",
             params)) {
        // Indexing the map creates a zeroed Sums for a supplier met here first.
        Sums& s = sums[row["supplier_id"].integer()];
        s.receipts = summedKopecks(row["receipts"]);
        s.returns = summedKopecks(row["returns"]);
        s.pastDue = summedKopecks(row["past_due"]);
        // past_due sums receipts due before now, and oldest_due is the earliest of those due
        // dates, NULL when none is overdue.
        s.oldestDue = RowFields(row).instant("oldest_due");
    }

    // Every supplier's payments are read along the table: its supplier index would cost a look-up
    // of the row for each payment, and the groups are sorted anyway.
    const std::string payments =
        supplierId ? "supplier_payments WHERE supplier_id = ?1" : "supplier_payments NOT INDEXED";
    for (const SqlRow& row : _db().query(
             "SELECT supplier_id, kind, TOTAL(amount_minor) AS amount FROM " + payments + " GROUP BY supplier_id, kind",
             supplierId ? std::vector<SqlValue>{*supplierId} : std::vector<SqlValue>{})) {
        // Suppliers with payments but no posted documents get their entry here.
        Sums& s = sums[row["supplier_id"].integer()];
        const Money amount = summedKopecks(row["amount"]);
        // Refunds come back from the supplier, so they reduce the paid sum; adjustments are kept
        // apart with their own sign.
        switch (SupplierPaymentKind::parse(row["kind"].text())) {
            case SupplierPaymentKind::payment:
                s.payments += amount;
                break;
            case SupplierPaymentKind::advance:
                s.advances += amount;
                break;
            case SupplierPaymentKind::refund:
                s.payments -= amount;
                break;
            case SupplierPaymentKind::adjustment:
                s.adjustments += amount;
                break;
        }
    }
    return sums;
}

SupplierAccount SuppliersRepository::_accountOf(const Supplier& supplier, const Sums& sums) {
    // Example: receipts 5000, returns 500, payments 3000, advances 0 and adjustments −200 leave a
    // balance of 1300 owed.
    const Money balance = sums.receipts - sums.returns - sums.payments - sums.advances + sums.adjustments;
    // With a balance of 1300 and 2000 past due, only 1300 is overdue; a balance of zero or less
    // has nothing overdue.
    return SupplierAccount({
        .name = supplier.name(),
        .receiptsMoney = sums.receipts,
        .returnsMoney = sums.returns,
        .paymentsMoney = sums.payments,
        .advancesMoney = sums.advances,
        .adjustmentsMoney = sums.adjustments,
        // Past-due receipts may have been paid in part since: no more than the balance is overdue.
        .overdueMoney = balance > Money::zero ? std::min(balance, sums.pastDue) : Money::zero,
        .creditLimitMoney = supplier.requisites().creditLimitMoney(),
        .oldestDue = sums.oldestDue,
    });
}

SupplierAccount SuppliersRepository::supplierAccount(std::int64_t supplierId) {
    const Supplier supplier = _requireSupplier(supplierId);
    // A supplier with no documents or payments has no map entry and gets an all-zero account.
    const std::unordered_map<std::int64_t, Sums> sums = _accountSums(supplierId);
    const auto it = sums.find(supplierId);
    return _accountOf(supplier, it == sums.end() ? Sums{} : it->second);
}

std::vector<SupplierAccount> SuppliersRepository::supplierDebts() {
    // All suppliers' sums are read in one pass and handed to openBalances with the same account
    // builder.
    return openBalances(listSuppliers(), _accountSums(std::nullopt), _accountOf);
}

SuppliersRepository::Book SuppliersRepository::supplierBook() {
    // The read transaction lives until return, spanning the list and the sums read below.
    const ReadTransaction read(_db());
    Book book;
    book.suppliers = listSuppliers();
    const std::unordered_map<std::int64_t, Sums> sums = _accountSums(std::nullopt);
    // Accounts are built for every active supplier in list order, zero ones included, while the
    // debts come from openBalances over the same sums.
    book.accounts.reserve(book.suppliers.size());
    for (const Supplier& supplier : book.suppliers) {
        const auto it = sums.find(supplier.id());
        book.accounts.push_back(_accountOf(supplier, it == sums.end() ? Sums{} : it->second));
    }
    book.debts = openBalances(book.suppliers, sums, _accountOf);
    return book;
}

SupplierStatement SuppliersRepository::supplierStatement(std::int64_t supplierId) {
    const Supplier supplier = _requireSupplier(supplierId);
    // The period is unbounded, so the whole history is listed.
    const Period& period = Period::unbounded();
    // Entries are added in the order the queries return them, and balanced sorts stably, so that
    // order breaks ties between equal instants.
    StatementEntries entries;
    // Receipts first, then returns, then payments: the order of lines of the same instant.
    for (const SqlRow& row : _db().query(
             "SELECT type, number, total_minor, created_at FROM documents WHERE supplier_id = ? AND status = 'posted' "
             "AND type IN ('receipt', 'supplier_return') AND created_at >= ? AND created_at < ? "
             "ORDER BY type = 'supplier_return', id",
             {supplierId, period.sqlStart(), period.sqlEnd()})) {
        const RowFields cells(row);
        const Money total = cells.money("total");
        const bool isReturn = cells.text("type") == "supplier_return";
        // A receipt raises the debt by its total and a return lowers it by its total.
        entries.add(cells.instantOrNow("created_at"), isReturn ? kReturnTitle : kReceiptTitle, cells.text("number"),
                    isReturn ? Money::zero : total, isReturn ? total : Money::zero);
    }
    for (const SqlRow& row :
         _db().query("SELECT kind, amount_minor, note, paid_at FROM supplier_payments WHERE supplier_id = ? "
                     "AND paid_at >= ? AND paid_at < ? ORDER BY id",
                     {supplierId, period.sqlStart(), period.sqlEnd()})) {
        const RowFields cells(row);
        const SupplierPaymentKind kind = SupplierPaymentKind::parse(cells.text("kind"));
        const Money amount = cells.money("amount");
        // A refund and an adjustment upward add to the debt; everything else takes its size off.
        const bool raises =
            kind == SupplierPaymentKind::refund || (kind == SupplierPaymentKind::adjustment && amount > Money::zero);
        // Example: an adjustment of −300 lowers by 300 and one of +300 raises by 300; payments and
        // advances always lower.
        entries.add(cells.instantOrNow("paid_at"), std::string(kind.title()), cells.text("note"),
                    raises ? amount : Money::zero, raises ? Money::zero : amount.abs());
    }

    // Balances start from zero because nothing precedes an unbounded period.
    const Money opening = Money::zero;
    std::vector<SupplierStatementLine> lines;
    // balanced is called on the moved collector, which hands over its entries; each line takes its
    // raise as debt and its lower as paid.
    for (StatementEntries::Entry& e : std::move(entries).balanced(opening)) {
        lines.emplace_back(SupplierStatementLine::Fields{.date = e.date,
                                                         .title = std::move(e.title),
                                                         .reference = std::move(e.reference),
                                                         .debtMoney = e.raises,
                                                         .paidMoney = e.lowers,
                                                         .balanceMoney = e.balance});
    }
    return SupplierStatement({.supplierId = supplierId,
                              .supplierName = supplier.name(),
                              .from = period.start(),
                              .to = period.end(),
                              .openingMoney = opening,
                              .lines = std::move(lines)});
}

std::int64_t SuppliersRepository::paySupplier(Money amount, std::int64_t employeeId, SupplierPaymentKind kind,
                                              const std::string& method, const std::string& note, Instant paidAt,
                                              std::int64_t supplierId) {
    const bool adjustment = kind == SupplierPaymentKind::adjustment;
    // Only adjustments may be negative; every other kind needs more than zero, and a zero
    // adjustment is refused too.
    if (amount <= Money::zero && !adjustment) throw FormatException("Введите сумму больше нуля");
    if (amount == Money::zero) throw FormatException("Введите сумму");
    requireTypedAmount(amount);
    const std::string trimmedNote = trim(note);
    // An adjustment needs a non-blank reason; other kinds may have an empty note.
    if (adjustment && looksBlank(trimmedNote)) throw FormatException("Корректировка требует обоснования");
    requireTypedLines(trimmedNote, "Комментарий");
    SharedSteps::requirePaymentMethod(method);
    requireTypedDate(paidAt);

    // The supplier and the employee are checked inside the transaction, before the payment row is
    // inserted.
    return database_.transaction([&]() -> std::int64_t {
        const Supplier supplier = _requireSupplier(supplierId);
        steps_.requireEmployee(employeeId);
        _db().execute(
            "INSERT INTO supplier_payments (supplier_id, document_id, kind, amount_minor, method, note, employee_id, "
            "paid_at) VALUES (?, NULL, ?, ?, ?, ?, ?, ?)",
            {supplierId, std::string(kind.name()), amount.minor(), method, trimmedNote, employeeId,
             Period::formatForSql(paidAt)});
        const std::int64_t paymentId = _db().lastInsertRowid();

        const std::string title(kind.title());
        // Only cash payments that are not adjustments touch the drawer; other methods record the
        // payment alone.
        if (method == "cash" && !adjustment) {
            const bool refund = kind == SupplierPaymentKind::refund;
            // A payment or advance cannot take more than the whole journal holds; a refund brings
            // cash in and is not limited.
            if (!refund && shifts_.cashOnHand() < amount) {
                throw FormatException("В кассе недостаточно наличных для оплаты");
            }
            const std::optional<std::int64_t> shiftId = shifts_.openShiftIdFor(employeeId);
            // The movement carries the payment's reference and id, paid out as a negative
            // collection or taken in as a positive deposit, in the employee's open shift if there
            // is one.
            steps_.recordCash(refund ? amount : -amount, employeeId, title + ": " + supplier.name(), shiftId,
                              refund ? CashMovementType::deposit : CashMovementType::collection,
                              MovementRef::supplierPayment, paymentId);
        }
        // The audit records the kind's title with the amount; the returned id is the new
        // supplier_payments row.
        audit_.record("supplier.payment", "supplier",
                      {.entityId = supplierId, .newValue = title + " " + amount.format(true), .reason = trimmedNote});
        return paymentId;
    });
}

}  // namespace kavro
