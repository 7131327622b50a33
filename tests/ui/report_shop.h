#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "domain/models/sale.h"

namespace kavro {
class KavroRepository;
}

namespace kavro::test {

// A small shop's month, built by hand through the repository so that every figure on the
// dashboard and the reports page can be worked out on paper:
// - coffee at 200,00 ₽ (cost 100,00 ₽), 10 in stock; tea at 150,00 ₽ (cost 90,00 ₽), 3 in stock
//   with a minimum of 5;
// - three sales by the administrator: 2 coffee for cash (400,00), 1 tea + 1 coffee by card
//   (350,00), 1 coffee for cash (200,00) that is then returned.
// Sales 950,00 (cost 490,00) on 3 receipts, returns 200,00 (cost 100,00): revenue 750,00, profit
// 360,00, average receipt 316,67; the stock then is 7 coffee and 2 tea, worth 880,00.
struct ReportShop {
    explicit ReportShop(KavroRepository& repository);

    // A sale by the administrator of the given products and quantities, paid in cash or by card;
    // the repository is given anew since a restart of the application makes another one.
    Sale sell(KavroRepository& repository, const std::vector<std::pair<std::int64_t, double>>& lines, bool cash) const;

    std::int64_t adminId = 0;
    std::int64_t coffeeId = 0;
    std::int64_t teaId = 0;
    std::vector<Sale> sales;
};

// The administrator with an open shift and `count` cash sales of 10,00 ₽, one a minute up to
// now, written straight into the sales table; returns the administrator's id.
std::int64_t addPlainSales(KavroRepository& repository, int count);

}  // namespace kavro::test
