#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace kavro {

// The head of every main page: a bold title with a muted subtitle under it and, at the right,
// the page's actions in a row that wraps.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& actions = {},
               QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);

private:
    QLabel* title_;
    QLabel* subtitle_;
};

}  // namespace kavro
