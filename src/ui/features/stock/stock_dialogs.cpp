/*
 * Builds two modal information dialogs for the stock page: one listing a product's batches as
 * cards, one listing the products that share a barcode. Each constructor reads its data once from
 * StockViewModel while it is being built, lays it into a DialogFrame body and ends with a filled
 * close button that accepts the dialog. The barcode dialog first pulls the barcode out of free
 * text with barcodeIn, then asks the view model for the products carrying it.
 */
#include "ui/features/stock/stock_dialogs.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <memory>

#include "domain/stock/batch.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/card_list_model.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/stock/stock_cards.h"
#include "ui/view_models/stock_view_model.h"

namespace kavro {

namespace {

// The caller supplies the object name, so each dialog's button has its own name; a click accepts
// the dialog.
QPushButton* closeButton(QDialog* dialog, const QString& name) {
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    close->setObjectName(name);
    close->setProperty("filled", true);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    return close;
}

}  // namespace

BatchesDialog::BatchesDialog(StockViewModel& stock, std::int64_t productId, const QString& name,
                             const std::string& unit, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("batchesDialog"));
    const QString title = QStringLiteral("Партии · ") + name;
    setWindowTitle(title);
    setModal(true);
    // The list scrolls by itself and takes the height left.
    auto* frame = new DialogFrame(*this, 560, DialogFrame::Body::filling, 460);
    // The product name is shown as plain text, so any markup characters in it are printed as they
    // are.
    frame->setTitle(title)->setTextFormat(Qt::PlainText);
    QVBoxLayout* layout = frame->body();

    // The row lambda below captures this shared pointer, so the vector outlives the constructor
    // and lasts as long as the model keeps the callback.
    auto batches = std::make_shared<const std::vector<Batch>>(stock.batchesOf(productId));
    // With no batches there is only a muted label: no model and no list are created.
    if (batches->empty()) {
        auto* none = new QLabel(QStringLiteral("Партий нет — товар не поступал через документы."));
        none->setObjectName(QStringLiteral("batchesEmpty"));
        none->setProperty("muted", true);
        layout->addWidget(none);
    } else {
        auto* model = new CardListModel(this);
        // The model gets the row count and a callback that builds each card when it is asked for;
        // `at` checks the index against the vector's size.
        model->reset(static_cast<int>(batches->size()),
                     [batches, unit](int row) { return batchCard(batches->at(static_cast<std::size_t>(row)), unit); });
        auto* list = new QListView;
        list->setObjectName(QStringLiteral("batchesList"));
        list->setFrameShape(QFrame::NoFrame);
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setItemDelegate(new CardDelegate(list));
        list->setModel(model);
        // Four card rows tall at least, even when there are fewer batches.
        list->setMinimumHeight(CardDelegate::rowHeight * 4);
        // Stretch 1 gives the list the height the filling body has left.
        layout->addWidget(list, 1);
    }
    frame->setButtons(actionRow({closeButton(this, QStringLiteral("batchesClose"))}));
}

QString DuplicateBarcodeDialog::barcodeIn(const QString& details) {
    // Static, so the pattern is compiled once for all calls; only the first match counts, e.g.
    // "Штрихкод 4600123 у 3 товаров" gives "4600123".
    static const QRegularExpression pattern(QStringLiteral("Штрихкод (\\S+)"));
    const QRegularExpressionMatch match = pattern.match(details);
    return match.hasMatch() ? match.captured(1) : QString();
}

DuplicateBarcodeDialog::DuplicateBarcodeDialog(StockViewModel& stock, const QString& details, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("duplicateBarcodeDialog"));
    // With no barcode in the details the dialog is still built, and the lookup is made with an
    // empty string.
    const QString barcode = barcodeIn(details);
    const QString title = QStringLiteral("Штрихкод ") + barcode;
    setWindowTitle(title);
    setModal(true);
    auto* frame = new DialogFrame(*this, 520);
    frame->setTitle(title)->setTextFormat(Qt::PlainText);
    auto* text =
        new QLabel(QStringLiteral("Один код у нескольких товаров. Оставьте один, остальным задайте свои коды "
                                  "или отправьте их в архив в разделе «Товары»."));
    text->setWordWrap(true);

    // The explanation goes in the frame's head, above and apart from the product rows.
    frame->head()->addWidget(text);
    QVBoxLayout* rows = frame->body();
    // One row per product returned, in the view model's order: its stock with unit and its price,
    // plus a marker when it is archived.
    for (const Product& product : stock.productsWithBarcode(barcode.toStdString())) {
        QString subtitle = QStringLiteral("остаток ") + quantityWithUnit(product.stock(), product.unit()) +
                           QStringLiteral(" · цена ") + moneyText(product.priceMoney());
        if (product.archived()) subtitle += QStringLiteral(" · в архиве");
        auto* row = new ListRow(nullptr, QString::fromStdString(product.name()), subtitle, {});
        // The product id in the object name keeps the rows' names distinct.
        row->setObjectName(QStringLiteral("barcodeProduct_") + QString::number(product.id()));
        rows->addWidget(row);
    }
    // The stretch keeps the rows packed at the top.
    rows->addStretch(1);
    frame->setButtons(actionRow({closeButton(this, QStringLiteral("duplicateBarcodeClose"))}));
}

}  // namespace kavro
