#pragma once

#include <QToolButton>

#include "ui/features/shell/shell_destination.h"

namespace kavro {

// A page's entry in the rail or the drawer; the selected one shows the filled icon and is marked.
// It is a comfortable row high, and tightens to a row just round its icon in a window too low for
// every page at that height.
class ShellNavButton : public QToolButton {
    Q_OBJECT
public:
    ShellNavButton(const ShellDestination& destination, bool selected, bool withTitle, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int rowHeight = 44;
    static constexpr int tightRowHeight = 36;
};

}  // namespace kavro
