#pragma once

#include <string>
#include <string_view>

struct sqlite3;
struct UCollator;

namespace kavro {

// Registers on a connection the Unicode-aware case folding that SQLite lacks (its LIKE and
// NOCASE fold ASCII only, so "молоко" would not match "Молоко"):
//   ulike(pattern, text)      LIKE with "%" and "_" wildcards, case folded by ICU
//   ulike_folded(pattern, t)  ulike for a text that is case-folded already (ufold's result): only
//                             the pattern is folded, which makes it several times faster
//   ufold(text)               the case-folded text
//   collation UNOCASE         ordering by case-folded text
//   collation RUNOCASE        ICU's Russian order ignoring case ("ё" with "е", Cyrillic before
//                             Latin): the order of name lists
//   ukey(text)                a BLOB whose byte order is RUNOCASE's order (ICU's sort key), for
//                             an index that sorts names once rather than at every comparison
// The schema keeps SQLite's own collations so the file stays readable everywhere; queries that
// search or order names ignoring case use these.
void registerUnicodeFunctions(sqlite3* db);

// The collator of RUNOCASE and ukey, a fresh one (close it with ucol_close); nullptr when ICU has
// no Russian collation.
UCollator* openRussianCollator();
// What ukey gives for the UTF-8 text under that collator.
std::string sortKeyOf(const UCollator* collator, std::string_view text);
// The same key appended to `out`, for many keys kept in one buffer.
void appendSortKeyOf(const UCollator* collator, std::string_view text, std::string& out);

}  // namespace kavro
