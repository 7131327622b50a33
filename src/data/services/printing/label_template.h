#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kavro {

// The layout of a sheet of price labels and of one label: sizes in millimetres, labels across
// and down, gaps, margin, where the first sheet starts, copies per product and the texts shown.
// Immutable; it checks nothing itself (the label service refuses what cannot be drawn).
class LabelTemplate {
public:
    struct Fields {
        double widthMm = 45;
        double heightMm = 60;
        int columns = 1;
        int rows = 1;
        double gapXMm = 2;
        double gapYMm = 2;
        double marginMm = 2;
        // Counted from 1, left to right, then top to bottom.
        int startPosition = 1;
        int copies = 1;
        bool showName = true;
        bool showPrice = true;
        bool showSku = true;
        bool showCode = true;
    };

    LabelTemplate() = default;
    explicit LabelTemplate(Fields fields) : f_(fields) {}

    double widthMm() const { return f_.widthMm; }
    double heightMm() const { return f_.heightMm; }
    int columns() const { return f_.columns; }
    int rows() const { return f_.rows; }
    double gapXMm() const { return f_.gapXMm; }
    double gapYMm() const { return f_.gapYMm; }
    double marginMm() const { return f_.marginMm; }
    int startPosition() const { return f_.startPosition; }
    int copies() const { return f_.copies; }
    bool showName() const { return f_.showName; }
    bool showPrice() const { return f_.showPrice; }
    bool showSku() const { return f_.showSku; }
    bool showCode() const { return f_.showCode; }

    // The eleven label settings in their order; the start position and the copies are not kept.
    // Millimetres are written whole ("45") or with one decimal ("60.5"), flags as "1" or "0".
    std::vector<std::pair<std::string, std::string>> toSettings() const;

private:
    Fields f_;
};

}  // namespace kavro
