/*
 * Keeps a PDF in memory. The writer writes into a buffer over bytes_, and one painter spans every
 * page. page() resizes, then begins painting or adds a page, and finish() ends painting and copies
 * out the bytes.
 */
#include "data/services/printing/pdf/pdf_canvas.h"

#include <QPageSize>
#include <stdexcept>

namespace kavro {

PdfCanvas::PdfCanvas(const std::string& title) : buffer_(&bytes_), writer_(&buffer_) {
    buffer_.open(QIODevice::WriteOnly);
    writer_.setTitle(QString::fromStdString(title));
    writer_.setCreator(QStringLiteral("Kavro"));
    writer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

PdfCanvas::~PdfCanvas() {
    if (painter_.isActive()) painter_.end();
}

// The writer's resolution is in dots per inch and a point is 1/72 inch, so 1200 dpi gives about
// 16.67 units per point.
double PdfCanvas::unit() const { return writer_.resolution() / 72.0; }

QPainter& PdfCanvas::page(double widthPt, double heightPt) {
    writer_.setPageSize(QPageSize(QSizeF(widthPt, heightPt), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    if (!painter_.isActive()) {
        if (!painter_.begin(&writer_)) throw std::runtime_error("Не удалось начать PDF-документ");
    } else {
        writer_.newPage();
    }
    return painter_;
}

std::string PdfCanvas::finish() {
    if (painter_.isActive()) painter_.end();
    buffer_.close();
    return std::string(bytes_.constData(), static_cast<std::size_t>(bytes_.size()));
}

}  // namespace kavro
