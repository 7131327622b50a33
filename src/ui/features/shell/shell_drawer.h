#pragma once

#include <vector>

#include <QFrame>

#include "ui/features/shell/shell_destination.h"

namespace kavro {

// The side drawer of the narrow layout: the employee's name and every page; it lies over the
// page with a scrim that closes it.
class ShellDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 280;

    ShellDrawer(const std::vector<ShellDestination>& pages, ShellDestination::Page selected,
                const QString& employeeName, QWidget* parent);

    // Covers the parent and shows the panel.
    void open();

signals:
    void pageChosen(ShellDestination::Page page);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFrame* panel_;
};

}  // namespace kavro
