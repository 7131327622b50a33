#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/money/money.h"
#include "data/services/printing/label_template.h"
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

// A common A4-like sheet: 3 × 8 labels of 70 × 37 mm, 2 mm apart, 5 mm from the edges
// (224 × 320 mm in all).
inline LabelTemplate::Fields threeByEightSheet() {
    LabelTemplate::Fields fields;
    fields.widthMm = 70;
    fields.heightMm = 37;
    fields.columns = 3;
    fields.rows = 8;
    fields.gapXMm = 2;
    fields.gapYMm = 2;
    fields.marginMm = 5;
    return fields;
}

}  // namespace kavro::test
