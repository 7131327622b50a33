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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void fitToWidth();
    // Shows what the check asked for here found: the error, the update, or that none is needed.
    void reportCheck();
    void openWebsite();

    UpdateViewModel& updates_;
    UrlOpener& urls_;
    QLabel* status_;
    QLabel* notes_;
    QProgressBar* progress_;
    QPushButton* check_;
    QPushButton* install_;
    QWidget* buttons_;
    QString installText_;
    // A check or an installation started from this card, whose end it reports.
    bool checkAsked_ = false;
    bool installAsked_ = false;
};

}  // namespace kavro
