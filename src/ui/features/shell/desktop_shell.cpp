/*
 * Holds the logged-in employee's navigation and current page. The shell rebuilds them from the
 * session whenever the employee, the customers switch, the width class or the chosen page changes.
 * rebuild() takes the employee's pages from ShellDestination and keeps the selection if it is
 * still listed. It then throws away the old navigation (top bar and drawer, or rail and divider)
 * and builds the one the width calls for. showPage() replaces the page widget only when the chosen
 * page differs from the one shown. The row holds the rail and divider at its left, then a column
 * with the top bar (if any), the shop notice and the page, from the top down.
 */
#include "ui/features/shell/desktop_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/discard_later.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/icon_button.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/shop_notice.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/features/auth/own_pin_dialog.h"
#include "ui/features/shell/shell_drawer.h"
#include "ui/features/shell/shell_page_factory.h"
#include "ui/features/shell/shell_rail.h"
#include "ui/view_models/session_view_model.h"
#include "ui/view_models/update_view_model.h"

namespace kavro {

namespace {

// A one-pixel vertical line between the rail and the column; its object name and theme role let
// the theme draw it.
QFrame* verticalDivider() {
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("railDivider"));
    line->setFixedWidth(1);
    AppTheme::setRole(*line, "divider");
    return line;
}

// Buttons of the drawer layout's top bar, drawn in the on-surface colour.
QToolButton* barButton(const QString& name, AppIcons::Kind icon, const QString& tooltip) {
    return new IconButton(name, icon, AppTheme::onSurface(), tooltip);
}

}  // namespace

// For example, a width of 700 gives the drawer, 1000 the narrow rail, and 1240 or more the
// extended rail.
DesktopShell::Layout DesktopShell::layoutFor(int width) {
    if (width < railFromWidth) return Layout::drawer;
    return width < extendedRailFromWidth ? Layout::narrowRail : Layout::extendedRail;
}

// session_ comes from get() and is used as a reference. update_ comes from find() and is checked
// for null before each use, so the shell also runs with no update view model.
DesktopShell::DesktopShell(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      registry_(registry),
      session_(registry.get<SessionViewModel>()),
      update_(registry.find<UpdateViewModel>()),
      row_(new QHBoxLayout(this)),
      column_(new QVBoxLayout),
      notice_(new ShopNotice(session_, ShopNotice::Place::shell, *this)) {
    setObjectName(QStringLiteral("desktopShell"));
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // The column takes all the spare width; a rail, when there is one, is later inserted before
    // it.
    row_->addLayout(column_, 1);
    // Under the top bar, above whichever page is shown.
    column_->addWidget(notice_);
    connect(notice_, &ShopNotice::changePinAsked, this, [this] { guarded(this, [this] { askForOwnPin(); }); });
    connect(&session_, &SessionViewModel::changed, this, [this] { guarded(this, [this] { rebuild(); }); });
    // The settings page is shown while its switch changes; it stays, the rail follows.
    connect(&session_, &SessionViewModel::customersEnabledChanged, this,
            [this] { guarded(this, [this] { rebuild(); }); });
    // Without an update view model no update notice is ever shown.
    if (update_) {
        connect(update_, &UpdateViewModel::changed, this, [this] { guarded(this, [this] { noticeUpdate(); }); });
    }
    // The first build runs before the PIN check is queued, so navigation and page exist before the
    // dialog can appear.
    rebuild();
    // Asked after the first frame, and only once: the shell is made anew at every login. A file
    // that takes no writes could not store the PIN.
    if (session_.usesDefaultPin() && session_.writeRefusal().empty()) {
        // A zero-delay single shot runs once control is back in the event loop. The visibility
        // check skips the dialog if the window is not shown by then.
        QTimer::singleShot(0, this, [this] {
            if (window()->isVisible()) guarded(this, [this] { askForOwnPin(); });
        });
    }
}

void DesktopShell::askForOwnPin() {
    // Only a successful change of the PIN shows the confirmation.
    openDialog(this, new OwnPinDialog(session_, this),
               [this](OwnPinDialog&) { showSuccess(this, QStringLiteral("PIN изменён")); });
}

void DesktopShell::noticeUpdate() {
    // The checks leave the flag unset when they fail, so a later session or update change can
    // still show the notice. Setting the flag before queuing keeps a second call from queuing
    // another.
    if (updateNoticeShown_ || !update_ || !update_->canInstall() || !session_.employee() ||
        !session_.employee()->isAdmin()) {
        return;
    }
    updateNoticeShown_ = true;
    const QString version = QString::fromStdString(update_->info()->latestVersion);
    // After the current frame, and only while the shell is still in its window. The notice stays
    // until it is acted on or closed: a page change or another message does not lose it.
    QTimer::singleShot(0, this, [this, version] {
        if (!window()->isVisible()) return;
        SnackBar::of(this).showLasting(this, QStringLiteral("Доступно обновление ") + version,
                                       QStringLiteral("Открыть"), [this] {
                                           // Chooses the last listed page, which is settings
                                           // whenever the employee may manage settings, since
                                           // forEmployee lists it last.
                                           if (!pages_.empty()) select(pages_.back().page);
                                       });
    });
}

std::optional<ShellDestination::Page> DesktopShell::selectedPage() const {
    // With no pages, selected_ may still hold an earlier value, so none is reported.
    return pages_.empty() ? std::nullopt : selected_;
}

void DesktopShell::select(ShellDestination::Page page) {
    selected_ = page;
    rebuild();
}

void DesktopShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    // The pin line's place depends on width only in the drawer layout. Going from 630 to 650 keeps
    // the drawer but moves the line into the bar, so that also needs a rebuild.
    const bool pinLineInBar = layoutFor(width) == Layout::drawer && width >= pinLineInBarFromWidth;
    // Other resizes leave every widget, and the page's state, as it is. With no pages, layout_ is
    // none and nothing is laid out.
    if ((layoutFor(width) != layout_ || pinLineInBar != pinLineInBar_) && !pages_.empty()) {
        guarded(this, [this] { rebuild(); });
    }
}

void DesktopShell::rebuild() {
    // After logout the application replaces the shell; until then there is nobody to show.
    if (!session_.employee()) return;
    pages_ = ShellDestination::forEmployee(*session_.employee(), session_.customersEnabled());
    // selected_ is matched by identity. When it is empty (the first build) or its page is gone,
    // nothing matches and the first listed page is chosen.
    const bool stillListed =
        std::any_of(pages_.begin(), pages_.end(), [this](const ShellDestination& d) { return d.page == selected_; });
    if (!pages_.empty() && !stillListed) selected_ = pages_.front().page;
    clearNavigation();
    // With no pages, the page widget goes and pageShown_ is reset, so a page granted later is made
    // fresh. The message joins navigation_, so the next clearNavigation removes it.
    if (pages_.empty()) {
        discardLater(page_);
        page_ = nullptr;
        pageShown_.reset();
        layout_ = Layout::none;
        auto* message = new QLabel(QStringLiteral("Для сотрудника не назначены права"));
        message->setObjectName(QStringLiteral("noRightsMessage"));
        message->setAlignment(Qt::AlignCenter);
        column_->addWidget(message, 1);
        navigation_.append(message);
        return;
    }
    layout_ = layoutFor(width());
    buildNavigation();
    // Navigation comes first: the top bar is inserted at index 0, while showPage appends the page
    // below the notice.
    showPage();
    // Retried on every rebuild, because the session may only now hold an administrator.
    noticeUpdate();
}

void DesktopShell::clearNavigation() {
    // Out of the top bar before it goes.
    notice_->placePinLine(nullptr);
    // Recomputed by buildNavigation; the rail layouts leave it false, which resizeEvent compares
    // against.
    pinLineInBar_ = false;
    // A navigation control may be the sender of the call that got here: delete it later.
    for (QWidget* widget : std::as_const(navigation_)) discardLater(widget);
    navigation_.clear();
}

void DesktopShell::buildNavigation() {
    const Employee& employee = *session_.employee();
    if (layout_ == Layout::drawer) {
        auto* bar = new QFrame;
        bar->setObjectName(QStringLiteral("shellTopBar"));
        auto* barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(8, 6, 8, 6);
        // An empty tooltip: the menu button has none.
        QToolButton* menu = barButton(QStringLiteral("drawerButton"), AppIcons::Kind::menu, QString());
        auto* icon = new QLabel;
        icon->setPixmap(AppIcons::icon(AppIcons::Kind::pointOfSale, AppTheme::primary()).pixmap(24, 24));
        auto* name = new QLabel(QStringLiteral("Kavro"));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        QToolButton* logoutButton =
            barButton(QStringLiteral("logoutButton"), AppIcons::Kind::logout, QStringLiteral("Выйти"));
        barLayout->addWidget(menu);
        barLayout->addWidget(icon);
        barLayout->addWidget(name);
        barLayout->addStretch(1);
        barLayout->addWidget(logoutButton);
        // The top bar has room to spare, where a line of its own would take a narrow window's
        // height from the page (the till's goods and receipt).
        pinLineInBar_ = width() >= pinLineInBarFromWidth;
        if (pinLineInBar_) notice_->placePinLine(barLayout);
        // Index 0 puts the bar above the shop notice.
        column_->insertWidget(0, bar);
        navigation_.append(bar);

        // *selected_ is set here because rebuild only builds navigation when pages exist and has
        // picked a listed page. The drawer is a child of the shell and lays itself over it.
        auto* drawer = new ShellDrawer(pages_, *selected_, QString::fromStdString(employee.name()), this);
        navigation_.append(drawer);
        // The menu opens the drawer directly; the choice comes back through pageChosen and
        // select(), which rebuilds.
        connect(menu, &QToolButton::clicked, drawer, &ShellDrawer::open);
        connect(drawer, &ShellDrawer::pageChosen, this,
                [this](ShellDestination::Page page) { guarded(this, [this, page] { select(page); }); });
        connect(logoutButton, &QToolButton::clicked, this, [this] { guarded(this, [this] { logout(); }); });
        return;
    }
    auto* rail = new ShellRail(pages_, *selected_, employee, layout_ == Layout::extendedRail);
    QFrame* divider = verticalDivider();
    // Indexes 0 and 1 put the rail, then the divider, before the column.
    row_->insertWidget(0, rail);
    row_->insertWidget(1, divider);
    navigation_.append(rail);
    navigation_.append(divider);
    connect(rail, &ShellRail::pageChosen, this,
            [this](ShellDestination::Page page) { guarded(this, [this, page] { select(page); }); });
    connect(rail, &ShellRail::logoutRequested, this, [this] { guarded(this, [this] { logout(); }); });
}

void DesktopShell::showPage() {
    // A rebuild caused by width or session keeps the existing page widget unless the chosen page
    // changed.
    if (pageShown_ != selected_) {
        const auto it = std::find_if(pages_.begin(), pages_.end(),
                                     [this](const ShellDestination& d) { return d.page == *selected_; });
        QWidget* fresh = ShellPageFactory::make(*it, registry_);
        // Any message shown in the shell is cleared when the page changes.
        clearMessage(this);
        discardLater(page_);
        page_ = fresh;
        pageShown_ = selected_;
        column_->addWidget(page_, 1);
    }
}

// The session's changed signal then triggers rebuild, which returns at once while there is no
// employee.
void DesktopShell::logout() { session_.logout(); }

}  // namespace kavro
