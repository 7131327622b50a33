#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kavro {

// The modules of a QR code at error-correction level L, without a quiet zone (its drawing adds one).
class QrCode {
public:
    // Nothing when the text is empty or too long for the largest QR code.
    static std::optional<QrCode> encode(const std::string& text);

    // Modules per side.
    int size() const { return size_; }
    bool dark(int x, int y) const { return modules_[static_cast<std::size_t>(y * size_ + x)]; }

private:
    QrCode(int size, std::vector<bool> modules) : size_(size), modules_(std::move(modules)) {}

    int size_;
    std::vector<bool> modules_;
};

}  // namespace kavro
