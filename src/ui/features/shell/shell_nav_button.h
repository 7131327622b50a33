#pragma once

#include <QToolButton>

#include "ui/features/shell/shell_destination.h"

namespace kavro {

// A page's entry in the rail or the drawer; the selected one shows the filled icon and is marked.
class ShellNavButton : public QToolButton {
    Q_OBJECT
public:
    ShellNavButton(const ShellDestination& destination, bool selected, bool withTitle, QWidget* parent = nullptr);
};

}  // namespace kavro
