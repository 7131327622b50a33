/*
 * Encodes text into a QR symbol with libqrencode and copies it into a square grid of booleans that
 * dark(x, y) reads in row order.
 */
#include "data/services/printing/pdf/qr_code.h"

#include <memory>

#include <qrencode.h>

namespace kavro {

std::optional<QrCode> QrCode::encode(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // Case-sensitive, digits and capitals packed tighter, everything else as bytes.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1), &QRcode_free);
    if (!code) return std::nullopt;
    std::vector<bool> modules(static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width));
    // Only bit 0 of each output byte is kept, since that bit marks a dark module.
    for (std::size_t i = 0; i < modules.size(); ++i) modules[i] = (code->data[i] & 1) != 0;
    return QrCode(code->width, std::move(modules));
}

}  // namespace kavro
