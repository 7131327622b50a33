#pragma once

namespace kavro {

// How a form's table column sets its header and its cells.
enum class FormAlign { left, center, right };

}  // namespace kavro
