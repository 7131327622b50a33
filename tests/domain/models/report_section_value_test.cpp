/*
 * Checks ReportSectionValue, which turns a stored comma-separated list of section names into a
 * ReportSectionSet and back. parse trims spaces around names and drops unknown names, case
 * mismatches and repeats. It falls back to the full set when no known name is left. encode joins a
 * set's names with commas.
 */
#include "domain/models/report_section_value.h"

#include <gtest/gtest.h>

namespace kavro {
namespace {

using S = ReportSection;

// Every section name in the order all() yields them, as encoding the full set below shows.
const char* const kAllNames = "summary,products,inventory,receipts,employees,cash,stockMovements,topProducts,lowStock";

TEST(ReportSectionValueTest, ParseTakesNamedSectionsInTheirOrderOrElseAll) {
    const ReportSectionSet all = ReportSectionValue::all();
    const struct {
        const char* stored;
        ReportSectionSet expected;
    } cases[] = {
        {"lowStock,summary", {S::summary, S::lowStock}},
        {" cash , receipts ,cash", {S::receipts, S::cash}},
        {"stockMovements,bogus", {S::stockMovements}},
        {"nothing", all},
        {"", all},
        {"   ", all},
        {"all", all},
        {"all,cash", {S::cash}},
        {",,", all},
        {"Summary", all},
        {kAllNames, all},
    };
    // "all" is not itself a section name, so in "all,cash" only cash is kept. The expected sets
    // are written in the order of kAllNames, so "lowStock,summary" expects {summary, lowStock}.
    for (const auto& c : cases) {
        EXPECT_EQ(ReportSectionValue::parse(c.stored), c.expected) << "stored: '" << c.stored << "'";
    }
}

TEST(ReportSectionValueTest, EncodeKeepsTheChoiceOrder) {
    EXPECT_EQ(ReportSectionValue::encode(ReportSectionValue::parse("nothing")), kAllNames);
    EXPECT_EQ(ReportSectionValue::encode({S::lowStock, S::summary}), "lowStock,summary");
    EXPECT_EQ(ReportSectionValue::encode({S::cash, S::cash, S::topProducts}), "cash,topProducts");
    // The empty set encodes to an empty string, which parse reads back as all sections, so an
    // empty choice does not round-trip.
    EXPECT_EQ(ReportSectionValue::encode({}), "");
}

TEST(ReportSectionValueTest, EverySectionReadsBackFromItsName) {
    for (const ReportSection section : ReportSectionValue::all()) {
        const std::string name(ReportSectionValue::name(section));
        EXPECT_EQ(ReportSectionValue::parse(name), ReportSectionSet{section}) << name;
    }
}

}  // namespace
}  // namespace kavro
