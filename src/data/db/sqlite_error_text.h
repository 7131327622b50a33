#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace kavro {

// The longest detail shortDetail gives, in characters.
inline constexpr std::size_t kDetailCharacters = 160;

// A text of the engine or of its checks (a damaged file's integrity check runs to a dozen lines, a
// damaged schema's message holds the file's raw bytes) as the short detail after a Russian
// sentence: its first line, cut to kDetailCharacters characters with "…" when anything is left
// out, as valid UTF-8 (each run of invalid bytes becomes U+FFFD, a control character a space).
std::string shortDetail(std::string_view text);

// The result of "PRAGMA quick_check" or "PRAGMA integrity_check" on a damaged file as that short
// detail: its first line that names the damage. The engine opens the first row with a line that
// only names the database ("*** in database main ***"), which tells the owner nothing.
std::string damageDetail(std::string_view check);

// The full text form of an error (errorFullText) with a Russian sentence put first, on a line of
// its own, when it is one of the database engine's common failures (a full disk, a busy, damaged
// or foreign file...), told by the engine's result code, or any failure of the file system, told
// by its error code and, where the code alone would not say what is so, by the file or folder it
// names as it stands now (whose it is, whether it is marked unchangeable): the English text alone
// tells a cashier nothing, but stays for whoever helps. Any other error, and every refusal of the
// program itself, gives its full text form unchanged. With a sentence the English text follows as
// a short detail (shortDetail); the result is always valid UTF-8.
std::string explainedErrorText(const std::exception& error);
// The same for a caught exception of any type.
std::string explainedErrorText(const std::exception_ptr& error);

}  // namespace kavro
