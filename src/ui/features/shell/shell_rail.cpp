/*
 * Builds the rail the shell shows at wider widths: a brand tile, the employee's pages in a
 * scrolling column, a divider and the logout control at the foot. The extended form adds "Kavro"
 * beside the tile and titles beside the icons, and places an employee tile holding the logout
 * button at the foot. The narrow form centres icon-only entries and puts the employee's name into
 * the logout tooltip. The rail keeps no state of its own: clicks leave as pageChosen and
 * logoutRequested, and the shell builds a new rail to show a new choice.
 */
#include "ui/features/shell/shell_rail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "domain/models/employee.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/column_scroll_area.h"
#include "ui/core/widgets/employee_title.h"
#include "ui/core/widgets/icon_button.h"
#include "ui/features/shell/shell_nav_button.h"

namespace kavro {

namespace {

// A 48-pixel tile holding the 28-pixel till icon, styled through the theme's tile role.
QLabel* brandTile() {
    auto* tile = new QLabel;
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::icon(AppIcons::Kind::pointOfSale, AppTheme::primary()).pixmap(28, 28));
    AppTheme::setRole(*tile, "tile", QStringLiteral("container"));
    return tile;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFixedHeight(1);
    AppTheme::setRole(*line, "divider");
    return line;
}

QToolButton* logoutButton(const QString& tooltip) {
    return new IconButton(QStringLiteral("logoutButton"), AppIcons::Kind::logout, AppTheme::onSurfaceVariant(),
                          tooltip);
}

}  // namespace

ShellRail::ShellRail(const std::vector<ShellDestination>& pages, ShellDestination::Page selected,
                     const Employee& employee, bool extended, QWidget* parent)
    : QFrame(parent) {
    setObjectName(extended ? QStringLiteral("extendedRail") : QStringLiteral("narrowRail"));
    // 84 pixels for the narrow form, 232 for the extended one.
    setFixedWidth(extended ? extendedWidth : narrowWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 16, 12, 16);
    layout->setSpacing(6);

    if (extended) {
        auto* brand = new QHBoxLayout;
        brand->addWidget(brandTile());
        auto* name = new QLabel(QStringLiteral("Kavro"));
        QFont bold = name->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.3);
        name->setFont(bold);
        brand->addWidget(name, 1);
        layout->addLayout(brand);
    } else {
        layout->addWidget(brandTile(), 0, Qt::AlignHCenter);
    }
    layout->addSpacing(12);

    // A window lower than the twelve pages scrolls them; the brand and the employee stay put.
    auto* buttons = new QWidget;
    // Only the page entries sit inside the scroll area; the brand above and the employee below
    // stay outside it.
    buttons->setObjectName(QStringLiteral("railPages"));
    auto* column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const ShellDestination& page : pages) {
        auto* button = new ShellNavButton(page, page.page == selected, extended);
        // Narrow entries are centred in the column; extended entries take its whole width.
        column->addWidget(button, 0, extended ? Qt::Alignment() : Qt::AlignHCenter);
        const ShellDestination::Page chosen = page.page;
        // The rail does not mark the new choice itself; the shell replaces it with a rail built
        // for the new selection.
        connect(button, &QToolButton::clicked, this, [this, chosen] { emit pageChosen(chosen); });
    }
    column->addStretch(1);
    auto* scroll = new ColumnScrollArea(buttons);
    scroll->setObjectName(QStringLiteral("railScroll"));
    // At least two entries of ShellNavButton::rowHeight (44) stay visible in a low window.
    scroll->setMinimumHeight(2 * 44);
    // A transparent viewport lets the rail's own background show behind the entries.
    scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
    layout->addWidget(divider());

    const QString name = QString::fromStdString(employee.name());
    if (extended) {
        auto* tile = new QFrame;
        tile->setObjectName(QStringLiteral("employeeTile"));
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(4, 4, 4, 4);
        auto* avatar = new QLabel;
        avatar->setFixedSize(36, 36);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setPixmap(AppIcons::icon(AppIcons::Kind::person, AppTheme::onPrimaryContainer()).pixmap(22, 22));
        AppTheme::setRole(*avatar, "avatar");
        row->addWidget(avatar);
        // EmployeeTitle takes the spare width, pushing the logout button to the tile's right edge.
        row->addWidget(new EmployeeTitle(employee), 1);
        QToolButton* logout = logoutButton(QStringLiteral("Выйти"));
        row->addWidget(logout);
        connect(logout, &QToolButton::clicked, this, &ShellRail::logoutRequested);
        layout->addWidget(tile);
    } else {
        // With no employee tile in this form, the tooltip names the employee in brackets after
        // "Выйти".
        QToolButton* logout = logoutButton(QStringLiteral("Выйти (") + name + u')');
        layout->addWidget(logout, 0, Qt::AlignHCenter);
        connect(logout, &QToolButton::clicked, this, &ShellRail::logoutRequested);
    }
}

}  // namespace kavro
