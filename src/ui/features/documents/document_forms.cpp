/*
 * Gathers the shared inputs once: the organization block from settings, the document's item rows
 * and, when the supplier lookup finds one, the counterparty block. It then picks the FormBuilder
 * call for the requested kind. Kinds with no builder of their own fall through to the matching
 * statement, the only form that also reads the count's differences.
 */
#include "ui/features/documents/document_forms.h"

#include <optional>

#include "data/repositories/documents/documents_repository.h"
#include "data/repositories/kavro_repository.h"
#include "data/repositories/settings/settings_repository.h"
#include "data/repositories/suppliers/suppliers_repository.h"
#include "domain/documents/form_builder.h"
#include "domain/models/stock_document.h"
#include "domain/models/supplier.h"

namespace kavro {

PrintableForm documentForm(KavroRepository& repository, const StockDocument& document, PrintableFormKind kind,
                           const std::string& responsible) {
    const FormParty organization = FormBuilder::organizationFrom(repository.settings().getSettings());
    DocumentsRepository& documents = repository.documents();
    const std::vector<SqlRow> lines = documents.documentItems(document.id());
    std::optional<FormParty> counterparty;
    // The document's supplier id goes straight to supplierById; when no supplier comes back,
    // counterparty stays empty and the party-based forms receive std::nullopt.
    if (const std::optional<Supplier> supplier =
            repository.suppliers().supplierById(documents.documentSupplierId(document.id()))) {
        counterparty = FormBuilder::partyFrom(*supplier);
    }
    switch (kind) {
        case PrintableFormKind::deliveryNote:
            return FormBuilder::deliveryNote(counterparty, document, lines, organization, responsible);
        case PrintableFormKind::supplierReturnNote:
            return FormBuilder::supplierReturnNote(counterparty, document, lines, organization, responsible);
        case PrintableFormKind::writeOffAct:
            return FormBuilder::writeOffAct(document, lines, organization, responsible);
        case PrintableFormKind::inventoryList:
            return FormBuilder::inventoryList(document, lines, organization, responsible);
        case PrintableFormKind::purchaseOrder:
            // A purchase order takes no responsible name, and its number falls back to the id as
            // text, e.g. id 42 with an empty number gives "42".
            return FormBuilder::purchaseOrder(
                counterparty, document.createdAt(), lines, document.note(),
                document.number().empty() ? std::to_string(document.id()) : document.number(), organization);
        // These four kinds leave the switch and reach the matching statement below, as does any
        // value outside the enum.
        case PrintableFormKind::matchingStatement:
        case PrintableFormKind::reconciliationAct:
        case PrintableFormKind::stockCard:
        case PrintableFormKind::invoice:
            break;
    }
    return FormBuilder::matchingStatement(document, documents.inventoryDifferences(document.id()), organization,
                                          responsible);
}

}  // namespace kavro
