#pragma once

#include <QString>
#include <vector>

#include "ui/features/products/product_rights.h"

namespace kavro {

// One item of a product row's menu: the value the page acts on and the text shown.
struct ProductMenuItem {
    QString value;
    QString text;
    bool warning = false;

    friend bool operator==(const ProductMenuItem&, const ProductMenuItem&) = default;
};

// The items of a row's menu, in their order, for the rights and the list shown; empty when the
// employee may do nothing with the row.
std::vector<ProductMenuItem> productRowMenu(const ProductRights& rights, bool archived);

}  // namespace kavro
