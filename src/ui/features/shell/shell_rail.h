#pragma once

#include <QFrame>
#include <vector>

#include "ui/features/shell/shell_destination.h"

namespace kavro {

class Employee;

// The navigation rail at the shell's left: narrow (icons only) or extended (icons, titles and
// the employee's tile), with the logout control at its foot.
class ShellRail : public QFrame {
    Q_OBJECT
public:
    static constexpr int narrowWidth = 84;
    static constexpr int extendedWidth = 232;

    ShellRail(const std::vector<ShellDestination>& pages, ShellDestination::Page selected, const Employee& employee,
              bool extended, QWidget* parent = nullptr);

signals:
    void pageChosen(ShellDestination::Page page);
    void logoutRequested();
};

}  // namespace kavro
