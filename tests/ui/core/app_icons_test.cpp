#include "ui/core/theme/app_icons.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "ui_test_support.h"

namespace kavro::test {
namespace {

constexpr int kSize = 48;

// The icon's alpha at a point of its 24 × 24 drawing grid.
int alphaAt(AppIcons::Kind kind, bool filled, QPointF gridPoint) {
    const QImage image = AppIcons::icon(kind, Qt::black, filled).pixmap(kSize, kSize).toImage();
    const double scale = kSize / 24.0;
    return qAlpha(image.pixel(static_cast<int>(gridPoint.x() * scale), static_cast<int>(gridPoint.y() * scale)));
}

TEST(AppIconsTest, FilledVariantKeepsTheInnerLinesAndHolesOpen) {
    ensureQtApplication();
    using Kind = AppIcons::Kind;
    struct Case {
        const char* name;
        Kind kind;
        QPointF inner;  // on an inner line or in a hole
        QPointF fill;   // inside the shape, away from any line
    };
    const Case cases[] = {
        {"stock shelf", Kind::shelf, {12, 9}, {12, 6}},
        {"gear", Kind::gear, {12, 9.25}, {12, 7.5}},
        {"goods box", Kind::box, {12, 16}, {7, 15}},
        {"point of sale", Kind::pointOfSale, {12, 17}, {12, 19.5}},
        {"document", Kind::document, {12.5, 13}, {12.5, 10}},
        {"savings jar", Kind::savings, {12, 14}, {8.5, 14}},
        {"long receipt", Kind::receipt, {12, 8}, {12, 10}},
        {"badge", Kind::badge, {16, 12}, {16, 14}},
    };
    for (const Case& c : cases) {
        // Edges are smoothed: "open" and "solid" leave a little room for that.
        EXPECT_LE(alphaAt(c.kind, true, c.inner), 32) << c.name;
        EXPECT_GE(alphaAt(c.kind, true, c.fill), 224) << c.name;
        // The outlined variant draws the same line and leaves the inside empty.
        EXPECT_GE(alphaAt(c.kind, false, c.inner), 200) << c.name;
        EXPECT_LE(alphaAt(c.kind, false, c.fill), 32) << c.name;
    }
}

TEST(AppIconsTest, SheetOfEveryIconForTheEye) {
    ensureQtApplication();
    constexpr int kinds = static_cast<int>(AppIcons::Kind::coins) + 1;
    QPixmap sheet(kinds * (kSize + 8), 2 * (kSize + 8));
    sheet.fill(QColor(0xA6, 0xF2, 0xDA));
    QPainter painter(&sheet);
    for (int i = 0; i < kinds; ++i) {
        for (bool filled : {false, true}) {
            const QIcon icon = AppIcons::icon(static_cast<AppIcons::Kind>(i), QColor(0x00, 0x20, 0x18), filled);
            painter.drawPixmap(4 + i * (kSize + 8), 4 + (filled ? kSize + 8 : 0), icon.pixmap(kSize, kSize));
        }
    }
    painter.end();
    QLabel label;
    label.setPixmap(sheet);
    label.resize(sheet.size());
    saveScreenshot(label, "icons-outlined-and-filled");
}

}  // namespace
}  // namespace kavro::test
