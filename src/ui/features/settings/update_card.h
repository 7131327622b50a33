#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kavro {

class UpdateViewModel;
class UrlOpener;

// The settings page's card of the program's updates: the running version, what the last check
// found, the download's progress, and the buttons to check, install and open the maker's site.
class UpdateCard : public QWidget {
    Q_OBJECT
public:
    UpdateCard(UpdateViewModel& updates, UrlOpener& urls, QWidget* parent = nullptr);

private:
    void refresh();

    UpdateViewModel& updates_;
    UrlOpener& urls_;
    QLabel* status_;
    QLabel* notes_;
    QProgressBar* progress_;
    QPushButton* check_;
    QPushButton* install_;
};

}  // namespace kavro
