#pragma once

#include <QToolButton>

#include "ui/core/theme/app_icons.h"

namespace kavro {

// A flat button showing one of the program's icons, its tooltip naming the action.
class IconButton : public QToolButton {
    Q_OBJECT
public:
    IconButton(const QString& objectName, AppIcons::Kind icon, const QColor& colour, const QString& tooltip,
               int iconSize = 24, QWidget* parent = nullptr);
};

}  // namespace kavro
