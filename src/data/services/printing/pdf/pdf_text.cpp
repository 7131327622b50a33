/*
 * Measures and draws wrapped text and filled rectangles in PDF points on one paint device.
 * Coordinates are multiplied by the device units per point on the way in, and measured sizes are
 * divided by it on the way out. Measuring is paragraph without a painter, so a measured height and
 * a drawn one come from the same line-breaking pass.
 */
#include "data/services/printing/pdf/pdf_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace kavro {

// Device units per point are the vertical logical DPI over 72 points per inch; a 1200 dpi device
// would give 16.67 units per point.
PdfText::PdfText(QPaintDevice& device) : device_(device), unit_(device.logicalDpiY() / 72.0) {}

double PdfText::paragraph(QPainter* painter, const QFont& font, const std::string& text, double x, double y,
                          double width, Qt::Alignment align, int maxLines) const {
    QTextLayout layout(QString::fromStdString(text), font, &device_);
    QTextOption option(align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    // A maxLines of 0 means no cap. Each line is placed directly under the previous one, so the
    // height is the sum of the line heights, converted back to points on return.
    for (int lines = 0; maxLines == 0 || lines < maxLines; ++lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width * unit_);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    if (painter != nullptr) layout.draw(painter, QPointF(x * unit_, y * unit_));
    return height / unit_;
}

double PdfText::advance(const QFont& font, const std::string& text) const {
    return QFontMetricsF(font, &device_).horizontalAdvance(QString::fromStdString(text)) / unit_;
}

void PdfText::bar(QPainter& painter, double x, double y, double width, double height, const QColor& color) const {
    painter.fillRect(QRectF(x * unit_, y * unit_, width * unit_, height * unit_), color);
}

}  // namespace kavro
