#pragma once

struct sqlite3;

namespace kavro {

// Registers on a connection the full-text tokenizer "grams", for indexes that must answer
// "contains" searches of any length, down to one character, without reading every row:
// - a document yields, at each code point, the substrings of one, two and three code points
//   that start there, all at the same position;
// - a query string of up to three code points is one token; a longer one is its three-code-point
//   substrings in order, one position apart.
// So a quoted phrase matches exactly the documents that hold its text as a substring of one
// column. Texts are taken as they come: callers index and query case-folded text.
void registerGramTokenizer(sqlite3* db);

}  // namespace kavro
