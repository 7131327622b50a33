/*
 * Tests splitTrimmed. The text is cut at every separator, each piece is trimmed, and empty pieces
 * are kept, so n separators give n + 1 pieces and empty input gives one empty piece; multibyte
 * text passes through untouched.
 */
#include "core/text/split.h"

#include <gtest/gtest.h>

namespace kavro {
namespace {

TEST(SplitTrimmedTest, KeepsEmptyPiecesAndTrimsEach) {
    using Pieces = std::vector<std::string>;
    const struct {
        const char* text;
        Pieces pieces;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {" a , b ,c ", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {",", {"", ""}},
        {"сахар, соль", {"сахар", "соль"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitTrimmed(c.text, ','), c.pieces) << "'" << c.text << "'";
}

}  // namespace
}  // namespace kavro
