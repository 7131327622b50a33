#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/sql/sql_row.h"
#include "core/time/period.h"
#include "domain/documents/form_party.h"
#include "domain/documents/printable_form.h"

namespace kavro {

class StockDiscrepancyLine;
class StockDocument;
class Supplier;
class SupplierStatement;

// Makes the printable forms from the program's data. Stateless: every operation is a function of
// its arguments. Document lines are the line maps of the documents topic ("qty", "cost_minor",
// "price_minor", "name", "unit"); `responsible` is the logged-in employee's name, '' for nobody.
class FormBuilder {
public:
    using Settings = std::map<std::string, std::string>;

    // The shop from the settings shop_name ("Магазин" when missing), legal_name, inn, address and
    // phone.
    static FormParty organizationFrom(const Settings& settings);
    // The supplier with its requisites and a bank line of name, account and BIK.
    static FormParty partyFrom(const Supplier& supplier);

    // Goods received from a supplier (receipts).
    static PrintableForm deliveryNote(const std::optional<FormParty>& counterparty, const StockDocument& document,
                                      const std::vector<SqlRow>& lines, const FormParty& organization,
                                      const std::string& responsible);
    // Goods sent back to a supplier.
    static PrintableForm supplierReturnNote(const std::optional<FormParty>& counterparty, const StockDocument& document,
                                            const std::vector<SqlRow>& lines, const FormParty& organization,
                                            const std::string& responsible);
    // Write-offs, internal use, surpluses and transfers.
    static PrintableForm writeOffAct(const StockDocument& document, const std::vector<SqlRow>& lines,
                                     const FormParty& organization, const std::string& responsible);
    // The counted goods of an inventory at their sale prices.
    static PrintableForm inventoryList(const StockDocument& document, const std::vector<SqlRow>& lines,
                                       const FormParty& organization, const std::string& responsible);
    // The differences an inventory count found, valued at the sale price; surpluses and
    // shortages totalled apart.
    static PrintableForm matchingStatement(const StockDocument& document,
                                           const std::vector<StockDiscrepancyLine>& differences,
                                           const FormParty& organization, const std::string& responsible);
    // An order to a supplier with the number, date and note as given.
    static PrintableForm purchaseOrder(const std::optional<FormParty>& counterparty, Instant date,
                                       const std::vector<SqlRow>& lines, const std::string& note,
                                       const std::string& number, const FormParty& organization);
    // The operations with a supplier and their balances, dated today. The statement covers the
    // whole history, whose bounds are no dates to print: the act runs from its first operation
    // (today when there is none) to today.
    static PrintableForm reconciliationAct(const FormParty& counterparty, const FormParty& organization,
                                           const SupplierStatement& statement);
};

}  // namespace kavro
