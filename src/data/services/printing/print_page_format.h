#pragma once

namespace kavro {

// Points per millimetre: every millimetre setting becomes PDF points by this factor.
inline constexpr double kPointsPerMm = 72.0 / 25.4;

// A page size and margins in PDF points.
struct PrintPageFormat {
    double width = 0;
    double height = 0;
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;

    // A page of the size in millimetres without margins (a roll, a label sheet).
    static PrintPageFormat millimetres(double widthMm, double heightMm) {
        return {widthMm * kPointsPerMm, heightMm * kPointsPerMm, 0, 0, 0, 0};
    }
    // 210 × 297 mm with 20 mm on every side.
    static PrintPageFormat a4() {
        const double margin = 20 * kPointsPerMm;
        return {210 * kPointsPerMm, 297 * kPointsPerMm, margin, margin, margin, margin};
    }

    friend bool operator==(const PrintPageFormat&, const PrintPageFormat&) = default;
};

}  // namespace kavro
