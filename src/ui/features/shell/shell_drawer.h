#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <vector>

#include "ui/features/shell/shell_destination.h"

namespace kavro {

// The side drawer of the narrow layout: the employee's name and every page; it lies over the
// page with a scrim that closes it. While open it is modal within the shell: what lies behind
// takes neither clicks nor the focus, and Esc closes it.
class ShellDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 280;

    ShellDrawer(const std::vector<ShellDestination>& pages, ShellDestination::Page selected,
                const QString& employeeName, QWidget* parent);

    // Covers the parent, shows the panel and puts the focus on the chosen page's entry.
    void open();

signals:
    void pageChosen(ShellDestination::Page page);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QFrame* panel_;
    QWidget* chosenEntry_ = nullptr;
    // What open() switched off behind the drawer, and where the focus was, to give back on closing.
    QList<QPointer<QWidget>> disabled_;
    QPointer<QWidget> focusBefore_;
};

}  // namespace kavro
