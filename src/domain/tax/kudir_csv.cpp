/*
 * Writes the income book as semicolon-separated text, quoting the two text fields and ending with
 * a summed total line.
 */
#include "domain/tax/kudir_csv.h"

#include <cstdio>

namespace kavro {

std::string kudirCsvText(const std::vector<KudirRow>& rows) {
    std::string out =
        "\uFEFFПредварительный расчёт. Перед отправкой проверьте данные с бухгалтером или налоговым "
        "консультантом.\n"
        "№;Дата;Документ;Содержание операции;Доход\n";
    out.reserve(out.size() + rows.size() * 160);
    Money total;
    for (const KudirRow& row : rows) {
        const std::tm tm = localTime(row.date());
        char date[40];
        // The date chunk carries the separators on both sides and the document field's opening
        // quote; tm_mon counts from 0 and tm_year from 1900, so a tm_mon of 2 prints as 03.
        std::snprintf(date, sizeof date, ";%02d.%02d.%04d;\"", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
        // The texts are the program's own and never hold a double quote, so nothing is escaped.
        out += std::to_string(row.number());
        out += date;
        out += row.document();
        out += "\";\"";
        out += row.description();
        out += "\";";
        out += row.incomeMoney().format();
        out += '\n';
        // Negative rows from returns are summed too, so they lower the total.
        total += row.incomeMoney();
    }
    // Three empty fields place "Итого" under the description column and the sum under the income
    // column.
    out += ";;;Итого;" + total.format() + "\n";
    return out;
}

}  // namespace kavro
