#pragma once

#include <exception>
#include <string>

namespace kavro {

// The full text form of an error (errorFullText) with a Russian sentence put first, on a line of
// its own, when it is one of the database engine's common failures (a full disk, a busy, damaged
// or foreign file...), told by the engine's result code: the engine's English text alone tells a
// cashier nothing, but stays for whoever helps. Any other error, and every refusal of the program
// itself, gives its full text form unchanged.
std::string explainedErrorText(const std::exception& error);
// The same for a caught exception of any type.
std::string explainedErrorText(const std::exception_ptr& error);

}  // namespace kavro
