#include "ui/features/products/deletion_question.h"

namespace kavro {

DeletionQuestion DeletionQuestion::of(const QStringList& names, std::int64_t documentLines, std::int64_t saleLines) {
    const auto count = names.size();
    QStringList lines = names.mid(0, shownNames);
    if (count > shownNames) lines << QStringLiteral("… и ещё ") + QString::number(count - shownNames);
    const QString usage =
        documentLines > 0 || saleLines > 0
            ? QStringLiteral("В продажах: ") + QString::number(saleLines) + QStringLiteral(" строк, в накладных: ") +
                  QString::number(documentLines) +
                  QStringLiteral(
                      " строк. Они останутся в отчётах со старым названием и ценой, но карточка товара "
                      "исчезнет навсегда.")
            : QStringLiteral("Товар не участвовал в продажах и накладных.");
    DeletionQuestion question;
    question.title = count == 1
                         ? QStringLiteral("Удалить товар навсегда?")
                         : QStringLiteral("Удалить ") + QString::number(count) + QStringLiteral(" товаров навсегда?");
    question.text = lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + usage +
                    QStringLiteral(
                        "\n\nДействие нельзя отменить. Если товар может понадобиться позже — лучше "
                        "отправить его в архив.");
    return question;
}

}  // namespace kavro
