/*
 * Builds the title and text of the question asked before products are deleted for good, from the
 * products' names and how many sale and document lines use them.
 */
#include "ui/features/products/deletion_question.h"

#include "ui/core/formatters/formatters.h"

namespace kavro {

DeletionQuestion DeletionQuestion::of(const QStringList& names, std::int64_t documentLines, std::int64_t saleLines) {
    const auto count = names.size();
    // Only the first shownNames names are listed: for 11 names, 8 are shown, then one line
    // counting the other 3.
    QStringList lines = names.mid(0, shownNames);
    if (count > shownNames) lines << QStringLiteral("… и ещё ") + wholeNumber(count - shownNames);
    // Both counts are named as soon as either is above zero, so 0 sale lines and 3 document lines
    // still show "0" for sales.
    const QString usage = documentLines > 0 || saleLines > 0
                              ? QStringLiteral("В продажах: ") + countText(saleLines, "строка", "строки", "строк") +
                                    QStringLiteral(", в накладных: ") +
                                    countText(documentLines, "строка", "строки", "строк") +
                                    QStringLiteral(
                                        ". Они останутся в отчётах со старым названием и ценой, но карточка товара "
                                        "исчезнет навсегда.")
                              : QStringLiteral("Товар не участвовал в продажах и накладных.");
    DeletionQuestion question;
    // One product gets a fixed title; several get their count, with the word form chosen by
    // countText.
    question.title = count == 1 ? QStringLiteral("Удалить товар навсегда?")
                                : QStringLiteral("Удалить ") + countText(count, "товар", "товара", "товаров") +
                                      QStringLiteral(" навсегда?");
    question.text = lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + usage +
                    QStringLiteral(
                        "\n\nДействие нельзя отменить. Если товар может понадобиться позже — лучше "
                        "отправить его в архив.");
    return question;
}

}  // namespace kavro
