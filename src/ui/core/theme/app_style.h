#pragma once

#include <QProxyStyle>

namespace kavro {

// The drawing the theme's style sheet leaves to the style: the marks of check boxes and radio
// buttons (in a form and in a table alike) and the arrows of drop-downs and date fields in the
// theme's colours, the margins of every dialog that does not set its own, and the drop-downs'
// lists, which open under their box as high as their items, up to ten, and scroll past that.
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    static constexpr int dialogMargin = 24;
    static constexpr int dialogBottomMargin = 20;
    static constexpr int indicatorSize = 18;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

}  // namespace kavro
