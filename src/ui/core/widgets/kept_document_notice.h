#pragma once

#include <string>

namespace kavro {

// Says where a document kept as a PDF file went ("Документ сохранён: " and its path), in the window
// in front once the print is over: a dialog that printed and closed leaves it to the window below.
void tellDocumentKept(const std::string& path);

}  // namespace kavro
