/*
 * Maps each report section to its stored name and its shown title, and converts a choice of
 * sections to and from comma-separated text. encode writes names in the choice's order, but parse
 * returns them in the enumeration's order taken from all(), so a round trip can reorder a choice:
 * "cash,summary" parses back as summary then cash. name links the two directions, so renaming a
 * section there stops previously stored text from matching it.
 */
#include "domain/models/report_section_value.h"

#include <algorithm>

#include "core/text/split.h"
#include "core/text/trim.h"

namespace kavro {

const ReportSectionSet& ReportSectionValue::all() {
    // A function-local static, built once on the first call; parse depends on its order being the
    // enumeration's.
    static const ReportSectionSet sections{
        ReportSection::summary,        ReportSection::products,    ReportSection::inventory,
        ReportSection::receipts,       ReportSection::employees,   ReportSection::cash,
        ReportSection::stockMovements, ReportSection::topProducts, ReportSection::lowStock};
    return sections;
}

std::string_view ReportSectionValue::name(ReportSection section) {
    switch (section) {
        case ReportSection::summary:
            return "summary";
        case ReportSection::products:
            return "products";
        case ReportSection::inventory:
            return "inventory";
        case ReportSection::receipts:
            return "receipts";
        case ReportSection::employees:
            return "employees";
        case ReportSection::cash:
            return "cash";
        case ReportSection::stockMovements:
            return "stockMovements";
        case ReportSection::topProducts:
            return "topProducts";
        case ReportSection::lowStock:
            return "lowStock";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it falls
    // back to summary's name.
    return "summary";
}

std::string_view ReportSectionValue::title(ReportSection section) {
    switch (section) {
        case ReportSection::summary:
            return "Основные показатели";
        case ReportSection::products:
            return "Товары и остатки";
        case ReportSection::inventory:
            return "Инвентаризации";
        case ReportSection::receipts:
            return "Поступления";
        case ReportSection::employees:
            return "Работа сотрудников";
        case ReportSection::cash:
            return "Движение денег";
        case ReportSection::stockMovements:
            return "Движение товаров";
        case ReportSection::topProducts:
            return "Популярные товары";
        case ReportSection::lowStock:
            return "Низкие остатки";
    }
    return "Основные показатели";
}

std::string ReportSectionValue::encode(const ReportSectionSet& sections) {
    std::string text;
    for (auto it = sections.begin(); it != sections.end(); ++it) {
        // Skips a section already met earlier in the choice, so [cash, summary, cash] encodes as
        // "cash,summary".
        if (std::find(sections.begin(), it, *it) != it) continue;
        if (!text.empty()) text += ',';
        text += name(*it);
    }
    return text;
}

ReportSectionSet ReportSectionValue::parse(std::string_view text) {
    // No section is named "all", so text such as " all " still ends with every section, through
    // the empty-choice fallback below.
    if (text == "all" || trim(text).empty()) return all();
    const std::vector<std::string> pieces = splitTrimmed(text, ',');
    ReportSectionSet chosen;
    for (const ReportSection section : all()) {
        // Pieces are compared exactly, so "Cash" is ignored; a piece given twice adds its section
        // once because the loop walks the sections, not the pieces.
        if (std::find(pieces.begin(), pieces.end(), name(section)) != pieces.end()) chosen.push_back(section);
    }
    return chosen.empty() ? all() : chosen;
}

}  // namespace kavro
