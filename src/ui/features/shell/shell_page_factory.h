#pragma once

#include "ui/features/shell/shell_destination.h"

class QWidget;

namespace kavro {

class ServiceRegistry;

// Makes the widget of a shell page; it is made afresh whenever the page is chosen.
class ShellPageFactory {
public:
    static QWidget* make(const ShellDestination& destination, ServiceRegistry& registry);
};

}  // namespace kavro
