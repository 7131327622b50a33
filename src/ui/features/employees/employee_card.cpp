/*
 * Shows one employee as a clickable card frame: an icon chosen by admin status, the EmployeeTitle,
 * and edit and delete icon buttons. The buttons forward their clicks as the editRequested and
 * deleteRequested signals, and a left-button release anywhere inside the frame also emits
 * editRequested.
 */
#include "ui/features/employees/employee_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "domain/models/employee.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/employee_title.h"
#include "ui/core/widgets/icon_button.h"

namespace kavro {

namespace {

// The accessible name repeats the tooltip because the button shows only an icon.
QToolButton* iconButton(AppIcons::Kind kind, const QString& tooltip, const QString& name) {
    auto* button = new IconButton(name, kind, AppTheme::onSurfaceVariant(), tooltip, 20);
    button->setAccessibleName(tooltip);
    return button;
}

}  // namespace

EmployeeCard::EmployeeCard(const Employee& employee, bool mayDelete, QWidget* parent) : QFrame(parent) {
    const QString id = QString::number(employee.id());
    setObjectName(QStringLiteral("employeeCard_") + id);
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("employeeIcon"));
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(
        AppIcons::icon(employee.isAdmin() ? AppIcons::Kind::shield : AppIcons::Kind::badge, AppTheme::primary())
            .pixmap(24, 24));
    AppTheme::setRole(*icon, "tile", QStringLiteral("container"));

    QToolButton* edit =
        iconButton(AppIcons::Kind::edit, QStringLiteral("Изменить"), QStringLiteral("editEmployee_") + id);
    QToolButton* remove =
        iconButton(AppIcons::Kind::trash, QStringLiteral("Удалить"), QStringLiteral("deleteEmployee_") + id);
    // The delete button stays in the layout but is disabled when deletion is not allowed.
    remove->setEnabled(mayDelete);
    connect(edit, &QToolButton::clicked, this, &EmployeeCard::editRequested);
    connect(remove, &QToolButton::clicked, this, &EmployeeCard::deleteRequested);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 12, 12);
    layout->setSpacing(14);
    layout->addWidget(icon);
    layout->addWidget(new EmployeeTitle(employee), 1);
    layout->addWidget(edit);
    layout->addWidget(remove);
}

// The base handler runs first, and editing is requested only when the left button is released
// inside the card, so a press dragged outside does not count. Clicks on the tool buttons are taken
// by the buttons and do not reach this handler.
void EmployeeCard::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit editRequested();
}

}  // namespace kavro
