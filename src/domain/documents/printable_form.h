#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/money/money.h"
#include "core/time/period.h"
#include "domain/documents/form_column.h"
#include "domain/documents/form_party.h"
#include "domain/documents/form_row.h"
#include "domain/documents/form_signature.h"
#include "domain/documents/printable_form_kind.h"

namespace kavro {

// What one printed business form shows, independent of how it is drawn; immutable.
class PrintableForm {
public:
    // Labelled amounts in the order they print.
    using Totals = std::vector<std::pair<std::string, Money>>;

    struct Fields {
        PrintableFormKind kind = PrintableFormKind::deliveryNote;
        std::string title{};
        std::string number{};
        Instant date = 0;
        FormParty organization{};
        // None for internal acts.
        std::optional<FormParty> counterparty{};
        std::string basis{};
        std::vector<FormColumn> columns{};
        std::vector<FormRow> rows{};
        Totals totals{};
        std::vector<FormSignature> signatures{};
        // The paragraph under the totals.
        std::string note{};
        // Small text in every page footer.
        std::string footnote{};
        // What a file it is kept in is called; the title and number when empty.
        std::string name{};
    };

    explicit PrintableForm(Fields fields) : f_(std::move(fields)) {}

    PrintableFormKind kind() const { return f_.kind; }
    const std::string& title() const { return f_.title; }
    // May be empty.
    const std::string& number() const { return f_.number; }
    Instant date() const { return f_.date; }
    const FormParty& organization() const { return f_.organization; }
    const std::optional<FormParty>& counterparty() const { return f_.counterparty; }
    const std::string& basis() const { return f_.basis; }
    const std::vector<FormColumn>& columns() const { return f_.columns; }
    const std::vector<FormRow>& rows() const { return f_.rows; }
    const Totals& totals() const { return f_.totals; }
    const std::vector<FormSignature>& signatures() const { return f_.signatures; }
    const std::string& note() const { return f_.note; }
    const std::string& footnote() const { return f_.footnote; }

    // Its print job's name: the title and number ("Товарная накладная №17").
    std::string jobName() const { return f_.title + " №" + f_.number; }
    // What a file it is kept in is called: the job's name unless the form was given a name of its own.
    std::string documentName() const;
    // The sum of the rows' quantities, 0 without rows.
    double totalQuantity() const;

private:
    Fields f_;
};

}  // namespace kavro
