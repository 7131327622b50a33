#pragma once

#include "seeded_database.h"

namespace kavro::bench {

// The shop the till benchmarks run in: the seeded products with about 200 000 earlier sales.
inline SeededDatabase& tillShop() { return SeededDatabase::shared({.products = 100'000, .receiptsPerProduct = 2.0}); }

}  // namespace kavro::bench
