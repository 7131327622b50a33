#pragma once

#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace kavro {

// A title (with an optional subtitle) that opens and closes the content under it; closed at first.
class ExpandableSection : public QWidget {
    Q_OBJECT
public:
    ExpandableSection(const QString& title, const QString& subtitle = {}, bool boldTitle = false,
                      QWidget* parent = nullptr);

    QVBoxLayout* body() const { return body_; }
    bool expanded() const;
    void setExpanded(bool expanded);

private:
    QToolButton* header_;
    QWidget* content_;
    QVBoxLayout* body_;
};

}  // namespace kavro
