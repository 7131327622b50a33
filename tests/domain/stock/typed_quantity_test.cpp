#include "domain/stock/typed_quantity.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"

namespace kavro {
namespace {

std::string refusalOf(double quantity) {
    try {
        requireTypedQuantity(quantity);
    } catch (const FormatException& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(TypedQuantityTest, RefusesWhatNoScreenCouldShowOrNoShopCouldHold) {
    const std::string tooSmall = "Количество должно быть не меньше 0,001";
    const std::string tooLarge = "Количество не может быть больше 1 000 000 000";
    const std::string tooNegative = "Количество не может быть меньше -1 000 000 000";
    const struct {
        double quantity;
        std::string result;
    } cases[] = {
        {1e-300, tooSmall},
        {std::numeric_limits<double>::denorm_min(), tooSmall},
        {0.0009999, tooSmall},
        {0.001, "(accepted)"},
        {0.0015, "(accepted)"},
        {1, "(accepted)"},
        {1e9, "(accepted)"},
        {1e9 + 1, tooLarge},
        {std::numeric_limits<double>::infinity(), tooLarge},
        {std::nan(""), "Количество должно быть числом"},
        // Below zero the sign is the caller's, but no quantity is beyond the range either way.
        {-std::numeric_limits<double>::infinity(), tooNegative},
        {-1e300, tooNegative},
        {-1e9 - 1, tooNegative},
        {-1e9, "(accepted)"},
        // Zero and below are the caller's to refuse, each in its own words; a count may be zero.
        {0, "(accepted)"},
        {-1e-300, "(accepted)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusalOf(c.quantity), c.result) << c.quantity;
    }
}

}  // namespace
}  // namespace kavro
