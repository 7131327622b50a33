#pragma once

#include <string>
#include <utility>

namespace kavro {

// One party of a printable form, the shop itself or its counterparty; immutable. Absent fields
// are empty texts.
class FormParty {
public:
    struct Fields {
        std::string shopName{};
        std::string legalName{};
        std::string inn{};
        std::string kpp{};
        std::string address{};
        std::string phone{};
        std::string bankLine{};
    };

    FormParty() = default;
    explicit FormParty(Fields fields) : f_(std::move(fields)) {}

    const std::string& shopName() const { return f_.shopName; }
    const std::string& legalName() const { return f_.legalName; }
    const std::string& inn() const { return f_.inn; }
    const std::string& kpp() const { return f_.kpp; }
    const std::string& address() const { return f_.address; }
    const std::string& phone() const { return f_.phone; }
    const std::string& bankLine() const { return f_.bankLine; }

    // A party without a name prints no block.
    bool isEmpty() const;
    // "ИНН …, КПП …, address, тел. …" of the fields that are not empty (blanks are kept).
    std::string requisitesLine() const;
    // The legal name, or the shop name when there is none.
    const std::string& displayName() const { return f_.legalName.empty() ? f_.shopName : f_.legalName; }

private:
    Fields f_;
};

}  // namespace kavro
