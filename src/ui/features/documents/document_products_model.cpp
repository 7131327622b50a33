#include "ui/features/documents/document_products_model.h"

#include "ui/core/formatters/formatters.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

DocumentProductsModel::DocumentProductsModel(PageSource source, QObject* parent)
    : PagedProductsModel(pageSize, parent), source_(std::move(source)) {}

void DocumentProductsModel::setSearch(const std::string& text) {
    ProductPage page = source_(text, 0, pageSize);
    beginResetModel();
    rows_.reset(std::move(page),
                [source = source_, text](std::int64_t offset, int limit) { return source(text, offset, limit); });
    endResetModel();
}

QVariant DocumentProductsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Product& product = productAt(index.row());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const QString text = QString::fromStdString(product.name()) + QStringLiteral(" · ") +
                             quantity(product.stock()) + QLatin1Char(' ') + QString::fromStdString(product.unit());
        return role == Qt::ToolTipRole ? plainToolTip(text) : text;
    }
    return {};
}

}  // namespace kavro
