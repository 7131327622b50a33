#pragma once

#include <string>

#include "domain/documents/printable_form.h"

namespace kavro {

class KavroRepository;
class StockDocument;

// Builds the form of the kind for a warehouse document from what the repository holds now: the
// shop's block from the settings, the document's lines, its supplier's block when it still has
// one, and for a matching statement the count's differences. `responsible` is the logged-in
// employee's name.
PrintableForm documentForm(KavroRepository& repository, const StockDocument& document, PrintableFormKind kind,
                           const std::string& responsible);

}  // namespace kavro
