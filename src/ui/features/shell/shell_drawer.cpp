#include "ui/features/shell/shell_drawer.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/core/theme/app_theme.h"
#include "ui/features/shell/shell_nav_button.h"

namespace kavro {

ShellDrawer::ShellDrawer(const std::vector<ShellDestination>& pages, ShellDestination::Page selected,
                         const QString& employeeName, QWidget* parent)
    : QWidget(parent), panel_(new QFrame(this)) {
    setObjectName(QStringLiteral("shellDrawer"));
    panel_->setObjectName(QStringLiteral("shellDrawerPanel"));
    panel_->setAutoFillBackground(true);
    panel_->setStyleSheet(QStringLiteral("QFrame#shellDrawerPanel { background: %1; }").arg(AppTheme::surface().name()));
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(12, 24, 12, 24);
    layout->setSpacing(4);
    auto* heading = new QLabel(employeeName);
    heading->setObjectName(QStringLiteral("drawerHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addSpacing(12);
    for (const ShellDestination& page : pages) {
        auto* button = new ShellNavButton(page, page.page == selected, true);
        layout->addWidget(button);
        const ShellDestination::Page chosen = page.page;
        connect(button, &QToolButton::clicked, this, [this, chosen] {
            hide();
            emit pageChosen(chosen);
        });
    }
    layout->addStretch(1);
    parent->installEventFilter(this);
    hide();
}

void ShellDrawer::open() {
    setGeometry(parentWidget()->rect());
    panel_->setGeometry(0, 0, std::min(panelWidth, width()), height());
    show();
    raise();
}

void ShellDrawer::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint())) hide();
    QWidget::mousePressEvent(event);
}

bool ShellDrawer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) open();
    return QWidget::eventFilter(watched, event);
}

void ShellDrawer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 82));
}

}  // namespace kavro
