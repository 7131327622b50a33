#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/money/money.h"

namespace kavro {

// What the product dialog hands to ProductsRepository::saveProduct: a card as typed, not yet checked.
struct ProductInput {
    std::optional<std::int64_t> id;  // none for a new product
    std::string name;
    std::string barcode;
    std::string sku;
    std::string category;
    std::string unit;
    Money price;
    Money cost;
    Money wholesalePrice;
    Money minPrice;
    double minStock = 0;
    double maxStock = 0;
    double openingStock = 0;  // used only for a new product
    std::string manufacturer;
    std::string country;
    std::string storagePlace;
};

}  // namespace kavro
