#pragma once

#include <string>

namespace kavro {

// What a printed document is called: the print job's name, which the print system lists, and the
// name of the file it is offered as when it is kept as a PDF instead (without ".pdf"). A job is
// named after its kind of document; a file after the document itself, so that one kept file does
// not take another's place.
struct DocumentNames {
    std::string job;
    std::string file;
};

}  // namespace kavro
