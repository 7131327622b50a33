#pragma once

#include <QFrame>

#include "ui/core/theme/app_icons.h"

namespace kavro {

class ElidedLabel;

// A flat card with an icon tile, a muted one-line label and a bold one-line value.
class MetricCard : public QFrame {
    Q_OBJECT
public:
    MetricCard(const QString& label, const QString& value, AppIcons::Kind icon, QWidget* parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString& value);

private:
    ElidedLabel* label_;
    ElidedLabel* value_;
};

}  // namespace kavro
