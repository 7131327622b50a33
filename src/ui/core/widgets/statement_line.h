#pragma once

#include <QString>
#include <string>

#include "core/money/money.h"
#include "core/time/period.h"

class QWidget;

namespace kavro {

// One line of a partner's statement: the date, the title with its reference, "+" what was charged
// or "-" what was paid (the minus every figure is written with), and the running balance in semi-bold.
QWidget* statementLine(Instant date, const std::string& title, const std::string& reference, Money charged, Money paid,
                       Money balance, const QString& objectName);

}  // namespace kavro
