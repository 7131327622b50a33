#include "ui/view_models/pos_view_model.h"

#include <algorithm>
#include <cmath>

#include "core/errors/format_exception.h"
#include "core/text/number_text.h"
#include "core/text/russian_number.h"
#include "core/text/trim.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/products/products_repository.h"
#include "data/repositories/sales/sales_repository.h"
#include "data/repositories/shifts/shifts_repository.h"
#include "domain/stock/counted_units.h"
#include "domain/stock/quantity_rounding.h"
#include "domain/stock/typed_quantity.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/search_index_progress.h"

namespace kavro {

namespace {

[[noreturn]] void refuseAboveStock(const Product& product) {
    throw FormatException("В наличии только " + russianQuantity(product.stock()) + " " + product.unit());
}

[[noreturn]] void refuseFraction(const Product& product) { throw FormatException(fractionRefusal(product.unit())); }

}  // namespace

PosViewModel::PosViewModel(KavroRepository& repository, InventoryViewModel& inventory, QObject* parent)
    : QObject(parent), repository_(repository), inventory_(inventory) {}

Money PosViewModel::totalMoney() const {
    Money total;
    for (const CartItem& item : cart_) total += item.totalMoney();
    return total;
}

std::vector<Product> PosViewModel::searchProducts(const std::string& text) const {
    std::vector<Product> products = repository_.products().listProducts(false, text);
    searchIndex().check();
    return products;
}

void PosViewModel::searchPage(const std::string& text, QObject* receiver, PageRead read) {
    inventory_.readPage(receiver, false, text, std::move(read));
}

SearchIndexProgress& PosViewModel::searchIndex() const { return inventory_.searchIndex(); }

std::vector<CartItem>::iterator PosViewModel::lineOf(std::int64_t productId) {
    return std::find_if(cart_.begin(), cart_.end(),
                        [productId](const CartItem& item) { return item.product().id() == productId; });
}

bool PosViewModel::countedInWholes(const Product& product) { return kavro::countedInWholes(product.unit()); }

void PosViewModel::add(const Product& product) {
    const auto line = lineOf(product.id());
    const double current = line == cart_.end() ? 0.0 : line->quantity();
    // The stock to the thousandth, as it is shown and as the sale takes it.
    const double stock = roundedQuantity(product.stock());
    // The last less than a whole kilogram of a weighed good is sold too: the line takes it all,
    // and the weight is typed into it.
    const bool restOfWeighed = line == cart_.end() && stock > 0 && stock < 1 && !countedInWholes(product);
    if (current + 1 > stock && !restOfWeighed) refuseAboveStock(product);
    if (line == cart_.end()) {
        cart_.emplace_back(product, std::min(1.0, stock));
    } else {
        *line = line->copyWith(current + 1);
    }
    emit changed();
}

void PosViewModel::addByBarcode(const std::string& code) {
    const std::optional<Product> product = repository_.products().productByBarcode(trim(code));
    if (!product) throw FormatException("Товар не найден");
    add(*product);
}

void PosViewModel::setQuantity(std::int64_t productId, double quantity) {
    const auto line = lineOf(productId);
    if (line == cart_.end()) return;
    // A line holds its quantity as the screen shows it and the sale stores it, to the thousandth:
    // the total is the one the receipt will have.
    const double kept = roundedQuantity(quantity);
    if (kept > 0) {
        if (countedInWholes(line->product()) && quantity != std::floor(quantity)) refuseFraction(line->product());
        if (kept > roundedQuantity(line->product().stock())) refuseAboveStock(line->product());
        *line = line->copyWith(kept);
    } else {
        cart_.erase(line);
    }
    emit changed();
}

void PosViewModel::setTypedQuantity(std::int64_t productId, const std::string& text) {
    const auto line = lineOf(productId);
    if (line == cart_.end()) return;
    double quantity = 0;
    const bool reads = parseTypedNumber(text, quantity);
    // Typed, nothing at or below zero takes the line off: "-1" meant as one less would lose it
    // without a word. Its own button takes a line off.
    if (reads && !(quantity > 0)) throw FormatException("Количество должно быть больше нуля");
    // The text is read whole or refused, never cut down to a number: "1,5" of a piece good is no 15.
    if (countedInWholes(line->product()) && (!reads || quantity != std::floor(quantity))) {
        refuseFraction(line->product());
    }
    if (!reads) throw FormatException("Введите количество числом");
    // Less than the thousandth the line shows would be kept as nothing.
    requireTypedQuantity(quantity);
    setQuantity(productId, quantity);
}

void PosViewModel::clear() {
    cart_.clear();
    emit changed();
}

Sale PosViewModel::checkout(Money cashReceived, Money cashless, Money discount, const std::string& discountReason,
                            const Employee& employee) {
    if (discount != Money::zero && !employee.can(EmployeePermissions::giveDiscount)) {
        throw FormatException("Нет права на скидку");
    }
    Sale sale = repository_.sales().createSale(cashReceived, cashless, discount, discountReason, employee.id(), cart_);
    cart_.clear();
    inventory_.load();
    emit changed();
    emit recorded();
    return sale;
}

SaleDetails PosViewModel::saleDetails(std::int64_t saleId) const { return repository_.sales().saleDetails(saleId); }

std::map<std::string, Money> PosViewModel::cash() const { return repository_.shifts().cashSummary(); }

void PosViewModel::moveCash(Money amount, const Employee& employee, const std::string& comment,
                            const std::string& type) {
    if (!employee.can(EmployeePermissions::cash)) throw FormatException("Нет права на операции с наличными");
    repository_.shifts().moveCash(amount, employee.id(), comment, type);
    emit changed();
    emit recorded();
}

}  // namespace kavro
