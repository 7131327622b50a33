#pragma once

#include <functional>
#include <vector>

#include "ui/view_models/taxes_view_model.h"

class QWidget;

namespace kavro {

// The cards of the taxes page, each built from the figures of one load. A card whose figure was
// refused shows the refusal alone in its place. `action` runs the card's own button.
namespace TaxCards {

QWidget* disclaimer();
QWidget* usnIncome(const Refusable<UsnIncomeEstimate>& estimate, bool hasEmployees, std::function<void()> action);
QWidget* usnExpense(const Refusable<UsnExpenseEstimate>& estimate);
// None when the calendar has no deadline.
QWidget* calendar(const Refusable<std::vector<TaxDeadline>>& deadlines);
QWidget* patents(const Refusable<std::vector<PatentStatus>>& patents, std::function<void()> action);
QWidget* income(const std::vector<IncomeRegisterRow>& rows, std::function<void()> action);

// How many of the latest days the income card lists; its total covers every day.
constexpr std::size_t listedDays = 31;

}  // namespace TaxCards

}  // namespace kavro
