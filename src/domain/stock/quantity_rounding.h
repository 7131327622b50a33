#pragma once

namespace kavro {

// A quantity of goods as it is kept: to the thousandth the screens show (a gram, a millilitre),
// half away from zero, as the double nearest to that decimal; zero has no sign. Every quantity is
// stored through it where it is typed in or figured: a difference or a rest of two doubles carries
// their binary fractions' noise (2.7 − 10.2 is −7.499999999999999), which the journal would keep
// and sum. The infinities and NaN pass as they are, for the caller's checks to refuse.
double roundedQuantity(double quantity);

}  // namespace kavro
