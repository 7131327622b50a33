#pragma once

#include <cstdint>
#include <string>

#include "data/repositories/till_fixture.h"
#include "domain/models/employee.h"
#include "ui/view_models/background_reads.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/pos_view_model.h"

namespace kavro::test {

// The till fixture's shop with the till's two view models on it, and the cashier as an Employee
// with the rights a case asks for.
class TillViewModelFixture : public TillFixture {
public:
    void SetUp() override;

    Employee cashier(const std::string& permissions = "sell") const;
    // A product saved through the repository; its stock is the opening stock.
    Product addProduct(const std::string& name, Money price, double stock, const std::string& barcode = {},
                       const std::string& unit = "шт");
    // A page of a listing as the view models read it for the screens' models, off the UI thread.
    ProductPage readPage(bool archived, const std::string& text, std::int64_t offset, int limit);

    // Before the view models, so that it outlives them.
    std::unique_ptr<BackgroundReads> reads;
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<PosViewModel> pos;
};

}  // namespace kavro::test
