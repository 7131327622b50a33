#pragma once

#include <string>

#include "domain/documents/form_align.h"

namespace kavro {

// One column of a form's table; its width is its share (`flex`) relative to the other columns.
struct FormColumn {
    std::string header;
    double flex = 1;
    FormAlign align = FormAlign::left;
};

}  // namespace kavro
