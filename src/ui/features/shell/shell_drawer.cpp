/*
 * The narrow layout's overlay drawer, built anew on each rebuild and hidden until open(). open()
 * switches off the parent's other direct children, covers the parent and focuses the chosen entry.
 * Every way of closing (an entry clicked, Esc, a press on the scrim) hides the widget, and
 * hideEvent then turns those children back on and returns the focus. A filter on the parent keeps
 * an open drawer covering it while it is resized.
 */
#include "ui/features/shell/shell_drawer.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/shell/shell_nav_button.h"

namespace kavro {

ShellDrawer::ShellDrawer(const std::vector<ShellDestination>& pages, ShellDestination::Page selected,
                         const QString& employeeName, QWidget* parent)
    : QWidget(parent), panel_(new QFrame(this)) {
    setObjectName(QStringLiteral("shellDrawer"));
    panel_->setObjectName(QStringLiteral("shellDrawerPanel"));
    panel_->setAutoFillBackground(true);
    AppTheme::setRole(*panel_, "panel");
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(12, 24, 12, 24);
    layout->setSpacing(4);
    auto* heading = plainLabel(employeeName);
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
        // chosenEntry_ ends as the selected page's button, or the first button when no entry is
        // selected.
        if (page.page == selected || chosenEntry_ == nullptr) chosenEntry_ = button;
        const ShellDestination::Page chosen = page.page;
        connect(button, &QToolButton::clicked, this, [this, chosen] {
            // Hiding before the emit restores the shell's widgets first. The emit leads the shell
            // to rebuild, which discards this drawer.
            hide();
            emit pageChosen(chosen);
        });
    }
    layout->addStretch(1);
    // The parent's resize events reach eventFilter, so an open drawer follows the window's size.
    parent->installEventFilter(this);
    hide();
}

void ShellDrawer::open() {
    if (isVisible()) return;
    focusBefore_ = QApplication::focusWidget();
    // Everything else in the shell lies behind the scrim: switched off, it takes no focus, so Tab
    // stays in the drawer, and it is drawn dimmed, so nothing seems to stand above the scrim.
    for (QWidget* sibling : parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only widgets that open() itself switches off are remembered, so children already
        // disabled stay disabled after closing.
        if (sibling == this || !sibling->isEnabled()) continue;
        sibling->setEnabled(false);
        disabled_.append(sibling);
    }
    place();
    show();
    raise();
    if (chosenEntry_ != nullptr) chosenEntry_->setFocus(Qt::PopupFocusReason);
}

void ShellDrawer::place() {
    setGeometry(parentWidget()->rect());
    // The panel is 280 pixels wide, or the whole width when the shell is narrower.
    panel_->setGeometry(0, 0, std::min(panelWidth, width()), height());
}

void ShellDrawer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ShellDrawer::mousePressEvent(QMouseEvent* event) {
    // A press outside the panel lands on the scrim and closes the drawer.
    if (!panel_->geometry().contains(event->position().toPoint())) hide();
    QWidget::mousePressEvent(event);
}

void ShellDrawer::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only the drawer's own closing counts (the shell discarding it on its way to another layout
    // included), not the window going off screen with the drawer open.
    if (!isHidden()) return;
    for (const QPointer<QWidget>& widget : std::as_const(disabled_)) {
        // QPointer becomes null for a child deleted while the drawer was open, so that child is
        // skipped.
        if (widget) widget->setEnabled(true);
    }
    disabled_.clear();
    if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled())
        focusBefore_->setFocus(Qt::PopupFocusReason);
    focusBefore_.clear();
}

bool ShellDrawer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
    return QWidget::eventFilter(watched, event);
}

void ShellDrawer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A translucent black scrim over the whole drawer area; the panel fills its own background
    // above it.
    painter.fillRect(rect(), QColor(0, 0, 0, 82));
}

}  // namespace kavro
