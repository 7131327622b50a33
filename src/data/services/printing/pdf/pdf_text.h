#pragma once

#include <QColor>
#include <Qt>
#include <string>

class QFont;
class QPainter;
class QPaintDevice;

namespace kavro {

// Text and bars on one PDF device, measured and drawn in points; the device works in its own
// units, this converts.
class PdfText {
public:
    explicit PdfText(QPaintDevice& device);

    // Device units per point.
    double unit() const { return unit_; }
    // The text wrapped at word boundaries in the width; drawn with its top left corner at (x, y)
    // when a painter is given. With maxLines only that many lines count. Returns its height.
    double paragraph(QPainter* painter, const QFont& font, const std::string& text, double x, double y, double width,
                     Qt::Alignment align = Qt::AlignLeft, int maxLines = 0) const;
    double height(const QFont& font, const std::string& text, double width, Qt::Alignment align = Qt::AlignLeft) const {
        return paragraph(nullptr, font, text, 0, 0, width, align);
    }
    // The width of the text on one line.
    double advance(const QFont& font, const std::string& text) const;
    // A filled rectangle.
    void bar(QPainter& painter, double x, double y, double width, double height, const QColor& color = Qt::black) const;

private:
    QPaintDevice& device_;
    double unit_;
};

}  // namespace kavro
