#pragma once

#include <QWidget>

class QLabel;

namespace kavro {

class ElidedLabel;

// One dense row of a card's list: an optional leading mark, a title over a muted subtitle, and
// a value at the end.
class ListRow : public QWidget {
    Q_OBJECT
public:
    ListRow(QWidget* leading, const QString& title, const QString& subtitle, const QString& value,
            QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QString value() const;
    // The value in bold, in the given colour (the text colour when invalid).
    void emphasiseValue(const QColor& colour = {});

private:
    ElidedLabel* title_;
    ElidedLabel* subtitle_;
    QLabel* value_;
};

}  // namespace kavro
