#pragma once

#include <QString>
#include <QWidget>

#include "ui/core/theme/app_icons.h"

class QButtonGroup;
class QHBoxLayout;

namespace kavro {

// A row of joined buttons of which exactly one is chosen; each segment stands for a text value.
class SegmentedSelector : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedSelector(QWidget* parent = nullptr);

    // The first segment added is the one chosen at first. The button is named after the value.
    void addSegment(const QString& value, const QString& text, AppIcons::Kind icon);
    QString value() const;
    void setValue(const QString& value);

signals:
    // Only when the user chose another segment.
    void valueChosen(const QString& value);

private:
    QButtonGroup* group_;
    QHBoxLayout* row_;
};

}  // namespace kavro
