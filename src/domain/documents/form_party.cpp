/*
 * Decides whether a party prints and writes its requisites line.
 */
#include "domain/documents/form_party.h"

#include "core/text/trim.h"
#include "domain/documents/joined_parts.h"

namespace kavro {

// A name of only spaces counts as none.
bool FormParty::isEmpty() const { return trim(f_.shopName).empty(); }

std::string FormParty::requisitesLine() const {
    return joinedParts({{"ИНН ", f_.inn}, {"КПП ", f_.kpp}, {"", f_.address}, {"тел. ", f_.phone}});
}

}  // namespace kavro
