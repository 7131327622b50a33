#pragma once

#include <exception>
#include <string>

namespace kavro {

// The full text form of an error, the same wherever it is shown or sent: a user refusal
// (FormatException) reads "FormatException: " + its sentence; any other exception, the schema
// check's SchemaTooNewException included, is its message alone.
std::string errorFullText(const std::exception& error);
// The same for a caught exception of any type; one that is no std::exception has a fixed text.
std::string errorFullText(const std::exception_ptr& error);

// The text a screen shows for an error: the full text form with the first "FormatException: "
// removed and then the first "Exception: " of what remains, wherever each stands.
std::string errorMessageText(const std::string& fullText);

}  // namespace kavro
