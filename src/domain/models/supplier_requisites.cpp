/*
 * Reads a supplier's requisites columns into SupplierRequisites through RowFields. Every text
 * column falls back to an empty string, contract_date stays empty when NULL or unreadable,
 * unreadable payment_days text gives 0, and credit_limit prefers credit_limit_minor.
 */
#include "domain/models/supplier_requisites.h"

#include "domain/models/row_fields.h"

namespace kavro {

SupplierRequisites SupplierRequisites::fromMap(const SqlRow& row) {
    const RowFields f(row);
    return SupplierRequisites({
        .fullName = f.text("full_name"),
        .inn = f.text("inn"),
        .kpp = f.text("kpp"),
        .ogrn = f.text("ogrn"),
        .legalAddress = f.text("legal_address"),
        .actualAddress = f.text("actual_address"),
        .bankName = f.text("bank_name"),
        .bankBik = f.text("bank_bik"),
        .bankAccount = f.text("bank_account"),
        .correspondentAccount = f.text("correspondent_account"),
        .contactPerson = f.text("contact_person"),
        .email = f.text("email"),
        .contractNumber = f.text("contract_number"),
        .contractDate = f.instant("contract_date"),
        .paymentDays = f.wholeNumber("payment_days"),
        .creditLimitMoney = f.money("credit_limit"),
    });
}

}  // namespace kavro
