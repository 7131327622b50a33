#pragma once

#include "core/money/money.h"
#include "domain/models/product.h"

namespace kavro {

// One line handed to DocumentsRepository::createDocument, as the document dialog built it: the
// product as loaded, the quantity (for an inventory count, the quantity counted) and the unit cost.
struct DocumentLineInput {
    Money cost{};
    Product product{};
    double quantity = 0;
};

}  // namespace kavro
