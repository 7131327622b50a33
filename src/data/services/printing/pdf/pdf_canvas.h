#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>
#include <string>

namespace kavro {

// A PDF document drawn in memory with QPainter, page by page, each page of its own size in
// points. Coordinates are the writer's device units; unit() converts points into them.
class PdfCanvas {
public:
    explicit PdfCanvas(const std::string& title);
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;
    ~PdfCanvas();

    // Text can be measured on it before the first page is begun.
    QPaintDevice& device() { return writer_; }
    // Device units per PDF point.
    double unit() const;
    // Begins the next page at the size in points and returns its painter.
    QPainter& page(double widthPt, double heightPt);
    // Ends the document and returns its bytes.
    std::string finish();

private:
    QByteArray bytes_;
    QBuffer buffer_;
    QPdfWriter writer_;
    QPainter painter_;
};

}  // namespace kavro
