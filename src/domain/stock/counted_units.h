#pragma once

#include <string>
#include <string_view>

namespace kavro {

// Whether goods in the unit are counted in whole pieces (шт, упак. and the like), whatever its
// letter case and closing point; an empty unit is a piece. Any other unit (кг, л, м) is measured
// and comes in fractions.
bool countedInWholes(std::string_view unit);

// Whether goods in the unit may come in that quantity: any of a measured unit, a whole number
// once kept to the thousandth of a counted one. Half a piece in stock is a piece that can be
// neither sold nor counted.
bool takesQuantity(std::string_view unit, double quantity);
// The refusal of a fraction of goods counted in pieces: "Количество в <unit> — только целое
// число", the unit as the product names it.
std::string fractionRefusal(std::string_view unit);
// Throws fractionRefusal when the unit does not take the quantity.
void requireWholeIfCounted(std::string_view unit, double quantity);

}  // namespace kavro
