#pragma once

#include <string>
#include <vector>

#include "domain/models/product.h"
#include "domain/reports/control_report.h"

namespace kavro::test {

// The members of a report request, in the order the service expects them.
inline const std::vector<std::string> kRequestMembers{
    "subject",  "text",        "html",      "pdf",           "recipients",    "shopName",
    "period",   "generatedAt", "sections",  "summary",       "topProducts",   "lowStock",
    "products", "documents",   "employees", "cashMovements", "stockMovements"};

// A month's control report with every figure of the letter and the request set, for the fakes of
// the report source: revenue 1 400,00 after returns, profit 560,00, 3 receipts.
inline ControlReport sampleControlReport(Instant from, Instant to) {
    ReportSummary summary(
        {.salesRevenue = Money::fromMinor(150000),
         .salesCost = Money::fromMinor(90000),
         .receiptCount = 3,
         .stockValue = Money::fromMinor(123456789),
         .productCount = 7,
         .lowStock = {Product({.name = "Хлеб", .unit = "шт", .stock = 1, .minStock = 5})},
         .topProducts = {TopProduct(
             {.name = "Молоко", .unit = "л", .quantity = 2.5, .revenueMoney = Money::fromMinor(12345)})},
         .returnsRevenue = Money::fromMinor(10000),
         .returnsCost = Money::fromMinor(6000)});
    return ControlReport({.from = from, .to = to, .summary = summary});
}

}  // namespace kavro::test
