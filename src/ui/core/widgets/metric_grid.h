#pragma once

#include <QList>
#include <QWidget>

#include "ui/core/theme/app_icons.h"

class QGridLayout;

namespace kavro {

class MetricCard;

// Figure cards in a grid of 1, 2 or 4 columns, each card as high as its width divided by the
// ratio the page asks for (its width without the page's scroll bar); the page picks the columns
// from the width it has.
class MetricGrid : public QWidget {
    Q_OBJECT
public:
    struct Figure {
        QString label;
        QString value;
        AppIcons::Kind icon;
    };
    // The widths from which a page shows two and four columns, and the cards' width-to-height
    // ratios at two columns and more and at one.
    struct Rule {
        int twoColumnsFrom;
        int fourColumnsFrom;
        double wideRatio;
        double narrowRatio;
    };

    explicit MetricGrid(Rule rule, QWidget* parent = nullptr);

    void setFigures(const QList<Figure>& figures);
    // Lays the cards out for a page of the given width.
    void fitPageWidth(int pageWidth);
    int columns() const { return columns_; }
    QList<MetricCard*> cards() const { return cards_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void sizeCards();

    Rule rule_;
    QGridLayout* grid_;
    QList<MetricCard*> cards_;
    int columns_ = 4;
    double ratio_;
    int pageWidth_ = -1;
    int sizedFor_ = 0;
};

}  // namespace kavro
