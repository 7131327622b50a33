#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/money/money.h"
#include "core/sql/sql_row.h"
#include "core/time/app_clock.h"
#include "core/time/period.h"
#include "data/repositories/return_line_input.h"
#include "data/repositories/sale_details.h"
#include "data/services/backup_file.h"
#include "data/services/restore_report.h"
#include "domain/models/employee.h"
#include "domain/models/cart_item.h"
#include "domain/models/product.h"
#include "domain/models/sale.h"
#include "domain/models/sale_line.h"
#include "domain/org/store.h"
#include "domain/org/warehouse.h"
#include "domain/models/employee.h"
#include "domain/reports/shift_report.h"
#include "domain/reports/stock_discrepancy.h"
#include "domain/stock/product_input.h"
#include "domain/stock/usage_counts.h"

namespace kavro {

class AuditService;
class CostingService;
class DatabaseService;
class SqliteConnection;

// The one object through which screens and document services read and change business data.
// Its operations are defined by topic in kavro_repository_<topic>.cpp.
class KavroRepository {
public:
    explicit KavroRepository(DatabaseService& database);
    ~KavroRepository();
    KavroRepository(const KavroRepository&) = delete;
    KavroRepository& operator=(const KavroRepository&) = delete;

    DatabaseService& database() { return database_; }
    AuditService& audit() { return *audit_; }
    CostingService& costing() { return *costing_; }

    // ---- frame: current store and warehouse ----

    // The store this computer works for: the "current_store_id" setting when it names an active
    // store, otherwise store 1.
    std::int64_t currentStoreId();
    // Saves the setting and audits the switch; the id is not checked (an unknown one reads as 1).
    void setCurrentStoreId(std::int64_t id);
    // The current store's record, or a built-in store 1 when its row is missing.
    Store currentStore();
    // The current store's default (else first) active warehouse, or 1 when it has none.
    std::int64_t currentWarehouseId();

    // ---- settings ----

    // Every setting as key -> value, except the secret program settings (see programSetting).
    std::map<std::string, std::string> getSettings();
    // Upserts the given pairs in one transaction, with an audit row for every changed value.
    void saveSettings(const std::map<std::string, std::string>& pairs);
    // A program setting (program_settings.h) for the services that need it, secrets included:
    // the stored value, or the shipped default while the key is missing.
    std::string programSetting(const std::string& key);

    // ---- audit log ----
    // Read and written through audit(): AuditService::list, record and setActor.

    // ---- stores and warehouses ----

    // Active stores by name.
    std::vector<Store> listStores();
    std::optional<Store> storeById(std::int64_t id);
    // A new store (no id) comes with its default warehouse and first cash register.
    Store saveStore(std::optional<std::int64_t> id, const std::string& name, const std::string& address);
    Warehouse saveWarehouse(const std::string& name, std::int64_t storeId);
    // Active warehouses, of one store when given: default ones first, then by name.
    std::vector<Warehouse> listWarehouses(std::optional<std::int64_t> storeId = std::nullopt);
    std::set<std::int64_t> employeeStores(std::int64_t employeeId);
    // True when the employee is restricted to no store at all, or to a set holding this one.
    bool employeeCanWorkAt(std::int64_t employeeId, std::int64_t storeId);

    // ---- backups and restore ----

    std::vector<BackupFile> listBackups();
    std::optional<Instant> lastBackupAt();
    // Writes a "kavro" backup and audits it; returns its path.
    std::string createBackup();
    // Replaces the database by the backup; the audit row goes into the restored database.
    RestoreReport restoreBackup(const std::string& path);

    // ---- stock batches and costing ----
    // Through costing(): receive and issue run inside the calling operation's transaction.

    // ---- products ----

    // Products of one archive state by name, ignoring letter case (Cyrillic too). A search keeps
    // those whose name, barcode or SKU contains the text; "%" and "_" in it act as wildcards.
    std::vector<Product> listProducts(bool archived = false, const std::string& search = {});
    // The first active product with exactly this barcode (trimmed).
    std::optional<Product> productByBarcode(const std::string& code);
    // Every product with exactly this barcode, active ones first, then by id.
    std::vector<Product> productsByBarcode(const std::string& code);
    // Checks the card, then in one transaction writes it (a new one with its opening stock, batch
    // and price history), audits it and returns it read back. Stock never changes on an edit.
    Product saveProduct(const ProductInput& input);
    void archiveProduct(std::int64_t id);
    void restoreProduct(std::int64_t id);
    // Deletes all the products or none; sale, document and stock history keep their names.
    void deleteProducts(const std::vector<std::int64_t>& ids);
    UsageCounts productUsage(std::int64_t id);
    // "U" and 13 digits of the time, with an attempt number when needed: a barcode no product has.
    std::string generateUniqueProductCode();

    // ---- stock integrity ----

    // Products, archived ones too, whose card stock and journal sum differ by more than 1e-6.
    std::vector<StockDiscrepancy> checkStockIntegrity();
    // Adds to the journal the adjustment that brings it to the card; the card is left alone.
    void reconcileStock(std::int64_t productId, const std::string& reason);
    // The open integrity issues, all columns, newest first.
    std::vector<SqlRow> integrityIssues();
    // Marks an existing issue resolved and audits it.
    void resolveIntegrityIssue(std::int64_t id);

    // ---- employees and login ----

    // The active employees: administrators first, then by name ignoring letter case.
    std::vector<Employee> listEmployees();
    // Creates (no id) or changes an employee and returns it read back; an empty or missing PIN
    // keeps the present hash. The row and its audit rows are written in one transaction.
    Employee saveEmployee(std::optional<std::int64_t> id, const std::string& name,
                          const std::set<std::string>& permissions, const std::optional<std::string>& pin,
                          const std::string& role);
    // Refused for the last active administrator and for an employee with an open shift.
    void archiveEmployee(std::int64_t id);
    // The active employee whose stored hash matches the PIN (the lowest id when several do),
    // made the actor of later audit rows.
    Employee login(const std::string& pin);
    // Logout: later audit rows carry no employee.
    void clearActor();
    // The default administrator PIN while an active administrator can still log in with it.
    std::optional<std::string> defaultAdminPinHint();

    // ---- shifts and cash ----

    // The employee's open shift as a row of every shifts column; opens one (with the cash on hand
    // as its opening cash) when there is none.
    SqlRow openShift(std::int64_t employeeId);
    // The employee's open shift, newest first, as a row of every shifts column.
    std::optional<SqlRow> openShiftFor(std::int64_t employeeId);
    // The shift's cash from its movements (shortage and surplus rows left out); the counted cash
    // is the one given, else the one stored at closing, else none.
    ShiftReport shiftReport(std::int64_t shiftId, std::optional<Money> countedCash = std::nullopt);
    // Closes the employee's open shift with the counted cash; a difference needs a comment and is
    // written to the drawer as a shortage or surplus.
    ShiftReport closeShift(std::int64_t employeeId, const std::string& comment, Money counted);
    // The whole cash journal summed: every store, every shift, every time.
    Money cashOnHand();
    // Today's cash by kind: "onHand", "cashSales", "refunded", "collected", "deposited".
    std::map<std::string, Money> cashSummary();
    // A collection (taken out) or deposit (put in), in the employee's open shift when there is one.
    void moveCash(Money amount, std::int64_t employeeId, const std::string& comment, const std::string& type);

    // ---- sales ----

    // Checks the cart, the shift, the store right and the payment, then in one transaction writes
    // the receipt, its lines with their share of the receipt discount, the batch consumption, the
    // stock and its journal, the cash taken and the discount's audit row.
    Sale createSale(Money cashReceived, Money cashless, Money discount, const std::string& discountReason,
                    std::int64_t employeeId, const std::vector<CartItem>& items);
    // The receipt, its lines and the settings, for the receipt dialog and the printed receipt.
    SaleDetails saleDetails(std::int64_t saleId);
    // Sales created from the start of the first day to the end of the last, newest first.
    std::vector<Sale> listSales(Instant first, Instant last);
    // The sale's lines in id order.
    std::vector<SaleLine> saleLines(std::int64_t saleId);

    // ---- sale returns ----

    // Returns everything of the sale not yet returned, in one return.
    void returnSale(std::int64_t saleId, std::int64_t employeeId);
    // Takes the given quantities of the sale's lines back into stock and, for a cash sale, pays the
    // refund from the drawer; returns the new sale_returns id. The refunds of a line's parts add
    // up to exactly what was paid for the line.
    std::int64_t returnSaleItems(std::int64_t employeeId, const std::vector<ReturnLineInput>& items,
                                 std::int64_t saleId);

private:
    SqliteConnection& _db();

    // ---- frame: private steps shared by the operations ----
    // None of them opens a transaction: they run inside the caller's.

    // The tests' door to these steps (tests/data/repositories/kavro_repository_test_peer.h).
    friend class KavroRepositoryTestPeer;

    // One stock-journal row; the warehouse defaults to the current one.
    void _recordMovement(std::int64_t productId, const std::string& type, const std::string& reason,
                         const std::string& refType, std::optional<std::int64_t> refId, double qty,
                         std::optional<std::int64_t> warehouseId = std::nullopt);
    // One cash-journal row with the caller's sign; the store column keeps its default.
    void _recordCash(Money amount, std::optional<std::int64_t> employeeId, const std::string& note,
                     std::optional<std::int64_t> shiftId, const std::string& type,
                     const std::string& refType = "", std::optional<std::int64_t> refId = std::nullopt);
    // The next number of a document type ("return" for a sale return), e.g. "ПН-2026-000003".
    std::string _nextDocumentNumber(const std::string& type);
    // The date plus the supplier's payment days.
    Instant _paymentDueDate(std::int64_t supplierId, Instant date);
    // The document's warehouse, or the current warehouse.
    std::int64_t _documentWarehouseId(std::int64_t documentId);
    // Quantity text of refusal messages: "3", "-2", "1.500".
    static std::string _quantityText(double qty);
    // Archived or not.
    std::optional<Product> _productOrNull(std::int64_t productId);
    std::optional<Employee> _employeeOrNull(std::int64_t employeeId);

    // ---- products: private ----

    void _auditProductSave(const std::optional<Product>& previous, const Product& saved);
    // Appends a retail price to the product's price history.
    void _recordInitialPrice(std::int64_t productId, Money price);
    // Discrepancies of all products, or of the one given, by name.
    std::vector<StockDiscrepancy> _stockDiscrepancies(std::optional<std::int64_t> productId);

    // ---- employees: private ----

    // Refuses when no active administrator other than this employee exists.
    void _ensureAnotherAdmin(std::int64_t id);
    // Whether the PIN verifies against the stored hash of an active employee other than exceptId.
    bool _pinTakenByOther(const std::string& pin, std::optional<std::int64_t> exceptId);

    // ---- till: private ----

    // Refuses a line amount below the product's minimum price for the quantity.
    void _checkMinimumPrice(const Product& product, Money lineAmount, double quantity);

    DatabaseService& database_;
    AppClock clock_;
    std::unique_ptr<AuditService> audit_;
    std::unique_ptr<CostingService> costing_;
};

}  // namespace kavro
