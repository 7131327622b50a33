/*
 * Builds the menu items in a fixed order: print, edit and archive for active rows, restore for
 * archived ones, then delete for editors.
 */
#include "ui/features/products/product_row_menu.h"

namespace kavro {

std::vector<ProductMenuItem> productRowMenu(const ProductRights& rights, bool archived) {
    std::vector<ProductMenuItem> items;
    if (rights.canPrint && !archived) items.push_back({QStringLiteral("print"), QStringLiteral("Печать QR-этикетки")});
    if (rights.canEdit && !archived) {
        items.push_back({QStringLiteral("edit"), QStringLiteral("Изменить")});
        items.push_back({QStringLiteral("archive"), QStringLiteral("В архив")});
    }
    if (rights.canEdit && archived) items.push_back({QStringLiteral("restore"), QStringLiteral("Вернуть из архива")});
    // The only item flagged as a warning, so the page draws it with the warning trash icon; it is
    // offered for active and archived rows alike.
    if (rights.canEdit) items.push_back({QStringLiteral("delete"), QStringLiteral("Удалить навсегда"), true});
    return items;
}

}  // namespace kavro
