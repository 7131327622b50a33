#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "ui/features/shell/shell_destination.h"

class QHBoxLayout;
class QVBoxLayout;

namespace kavro {

class ServiceRegistry;
class SessionViewModel;
class ShopNotice;
class UpdateViewModel;

// What a logged-in employee sees: the navigation between the pages this employee may use,
// laid out by the window's width, the chosen page and the logout control, and above the page
// what keeps the shop from working as usual (ShopNotice). An administrator who came in with the
// default PIN is asked, once per login, to choose one of their own.
class DesktopShell : public QWidget {
    Q_OBJECT
public:
    enum class Layout { none, drawer, narrowRail, extendedRail };

    static constexpr int railFromWidth = 760;
    static constexpr int extendedRailFromWidth = 1240;
    // The narrow layout's top bar takes the default PIN's line from this width; a narrower window
    // keeps it above the page, where its words wrap.
    static constexpr int pinLineInBarFromWidth = 640;
    static Layout layoutFor(int width);

    explicit DesktopShell(ServiceRegistry& registry, QWidget* parent = nullptr);

    const std::vector<ShellDestination>& pages() const { return pages_; }
    // The chosen page; none while the employee may use no page.
    std::optional<ShellDestination::Page> selectedPage() const;
    Layout currentLayout() const { return layout_; }
    void select(ShellDestination::Page page);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void buildNavigation();
    void showPage();
    void clearNavigation();
    void logout();
    // Once per login, for an administrator, when an installable update is known.
    void noticeUpdate();
    void askForOwnPin();

    ServiceRegistry& registry_;
    SessionViewModel& session_;
    UpdateViewModel* update_;
    bool updateNoticeShown_ = false;
    std::vector<ShellDestination> pages_;
    // Kept by identity, so a page appearing or vanishing before it does not move the employee.
    std::optional<ShellDestination::Page> selected_;
    Layout layout_ = Layout::none;
    bool pinLineInBar_ = false;

    QHBoxLayout* row_;
    QVBoxLayout* column_;
    ShopNotice* notice_;
    QList<QWidget*> navigation_;
    QWidget* page_ = nullptr;
    std::optional<ShellDestination::Page> pageShown_;
};

}  // namespace kavro
