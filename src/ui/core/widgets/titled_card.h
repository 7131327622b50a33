#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kavro {

// A flat white card with a bold title row over a column of content.
class TitledCard : public QFrame {
    Q_OBJECT
public:
    explicit TitledCard(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    // The row of the title, for a mark beside it.
    QHBoxLayout* titleRow() const { return titleRow_; }
    QVBoxLayout* body() const { return body_; }
    // A muted line of text under the title.
    QLabel* addNote(const QString& text);
    // A muted centred text standing in for an empty list.
    QLabel* addEmptyText(const QString& text);

private:
    QLabel* title_;
    QHBoxLayout* titleRow_;
    QVBoxLayout* body_;
};

}  // namespace kavro
