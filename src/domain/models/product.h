#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/money/money.h"

namespace kavro {

class SqlRow;

// A product card as the lists, the till and the documents read it; immutable.
class Product {
public:
    struct Fields {
        std::int64_t id = 0;
        std::string name{};
        std::string barcode{};
        std::string sku{};
        std::string category{};
        std::string unit{};
        Money priceMoney{};
        Money costMoney{};
        double stock = 0;
        double minStock = 0;
        bool archived = false;
        Money wholesalePriceMoney{};
        Money minPriceMoney{};
        double maxStock = 0;
        std::string manufacturer{};
        std::string country{};
        std::string storagePlace{};
    };

    Product() = default;
    explicit Product(Fields fields) : f_(std::move(fields)) {}

    // Reads a products row; NULL barcode and unit read as '' and "шт".
    static Product fromMap(const SqlRow& row);

    std::int64_t id() const { return f_.id; }
    const std::string& name() const { return f_.name; }
    // Also the product code printed on labels.
    const std::string& barcode() const { return f_.barcode; }
    const std::string& sku() const { return f_.sku; }
    const std::string& category() const { return f_.category; }
    const std::string& unit() const { return f_.unit; }
    Money priceMoney() const { return f_.priceMoney; }
    double price() const { return f_.priceMoney.toDouble(); }
    Money costMoney() const { return f_.costMoney; }
    double stock() const { return f_.stock; }
    // The low-stock threshold; 0 means none.
    double minStock() const { return f_.minStock; }
    bool archived() const { return f_.archived; }
    Money wholesalePriceMoney() const { return f_.wholesalePriceMoney; }
    // The lowest allowed selling price; zero means none.
    Money minPriceMoney() const { return f_.minPriceMoney; }
    double maxStock() const { return f_.maxStock; }
    const std::string& manufacturer() const { return f_.manufacturer; }
    const std::string& country() const { return f_.country; }
    const std::string& storagePlace() const { return f_.storagePlace; }

private:
    Fields f_;
};

}  // namespace kavro
