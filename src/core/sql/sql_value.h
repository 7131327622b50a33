#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace kavro {

// One SQLite cell: NULL, an integer, a real or text (blobs are kept as their bytes in text).
class SqlValue {
public:
    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(int v) : v_(static_cast<std::int64_t>(v)) {}
    SqlValue(long v) : v_(static_cast<std::int64_t>(v)) {}
    SqlValue(long long v) : v_(static_cast<std::int64_t>(v)) {}
    SqlValue(double v) : v_(v) {}
    SqlValue(std::string v) : v_(std::move(v)) {}
    SqlValue(const char* v) : v_(std::string(v)) {}
    SqlValue(bool) = delete;  // flags are stored as 0/1 integers; say which explicitly
    template <typename T>
    SqlValue(const std::optional<T>& v) {
        if (v) *this = SqlValue(*v);
    }

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(v_); }
    bool isReal() const { return std::holds_alternative<double>(v_); }
    bool isText() const { return std::holds_alternative<std::string>(v_); }
    bool isNumber() const { return isInteger() || isReal(); }

    std::int64_t integer() const { return std::get<std::int64_t>(v_); }
    double real() const { return std::get<double>(v_); }
    const std::string& textRef() const { return std::get<std::string>(v_); }

    // The value's text: "" for NULL, decimal digits for an integer, the shortest decimal form
    // with a point for a real ("5.0"), the text itself.
    std::string text() const;
    // An integer as is, a whole real, or text holding a whole number; otherwise nothing.
    std::optional<std::int64_t> toInt() const;
    // A number as a double, or text parsed as a double; otherwise nothing.
    std::optional<double> toDouble() const;

    friend bool operator==(const SqlValue&, const SqlValue&) = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string> v_;
};

}  // namespace kavro
