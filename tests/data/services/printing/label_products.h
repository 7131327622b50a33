#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/money/money.h"
#include "domain/models/product.h"

namespace kavro::test {

// A product as a label shows it: name, code, price and article.
inline Product labelProduct(std::string name, std::string code, std::int64_t priceMinor = 15000, std::string sku = "") {
    Product::Fields fields;
    fields.name = std::move(name);
    fields.barcode = std::move(code);
    fields.sku = std::move(sku);
    fields.priceMoney = Money::fromMinor(priceMinor);
    return Product(fields);
}

}  // namespace kavro::test
