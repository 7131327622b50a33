#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/time/period.h"
#include "data/repositories/tax/tax_service.h"
#include "data/repositories/till_fixture.h"

namespace kavro::test {

// The till shop (Moscow time, 10 March 2026) with helpers that write sales, returns, receipts,
// batches, their consumption and supplier payments as rows, so a tax figure's inputs are exact.
// Times are given as local wall-clock times and stored as UTC text, as the program stores them.
class TaxFixture : public TillFixture {
public:
    TaxService& tax() { return repo().tax(); }

    static Instant local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return localInstant(y, mo, d, h, mi, s);
    }

    std::int64_t insertSale(Instant at, const std::string& method, Money total);
    std::int64_t insertReturn(std::int64_t saleId, Instant at, Money total, const std::string& number = "");
    std::int64_t insertSupplier(const std::string& name);
    // A posted receipt document of the supplier dated at the instant.
    std::int64_t insertReceipt(std::int64_t supplierId, Money total, Instant date,
                               const std::string& status = "posted");
    void insertPayment(std::int64_t supplierId, const std::string& kind, Money amount);
    // A batch of the coffee, from the document when one is given (opening stock otherwise).
    std::int64_t insertBatch(std::optional<std::int64_t> documentId, Money unitCost);
    void insertConsumption(std::int64_t batchId, const std::string& refType, std::int64_t refId, double qty,
                           Money unitCost, Instant at);
    void insertExpense(Money amount, Instant at, const std::string& documentNumber = "",
                       const std::string& attachment = "");
    void setConfig(const std::string& code, const std::string& value, const std::string& validFrom,
                   const SqlValue& validTo = {});
};

}  // namespace kavro::test
