/*
 * Builds a row of checkable push buttons in an exclusive group, each carrying its value in the
 * "segmentValue" property. A click emits valueChosen with that value, and value() and setValue()
 * read or choose the checked button by the same property.
 */
#include "ui/core/widgets/segmented_selector.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

#include "ui/core/theme/app_theme.h"

namespace kavro {

SegmentedSelector::SegmentedSelector(QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)), row_(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("segmentedSelector"));
    group_->setExclusive(true);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(4);
    connect(group_, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { emit valueChosen(button->property("segmentValue").toString()); });
}

void SegmentedSelector::addSegment(const QString& value, const QString& text, AppIcons::Kind icon) {
    auto* button = new QPushButton(AppIcons::icon(icon, AppTheme::primary()), text);
    button->setObjectName(value + QStringLiteral("Segment"));
    button->setProperty("segmentValue", value);
    button->setProperty("segment", true);
    button->setCheckable(true);
    // Without this, Enter in a dialog could press a segment.
    button->setAutoDefault(false);
    // Checked only while the group is still empty, so the first segment added starts chosen.
    button->setChecked(group_->buttons().isEmpty());
    group_->addButton(button);
    // Stretch 1 on every button shares the row's width evenly.
    row_->addWidget(button, 1);
}

QString SegmentedSelector::value() const {
    QAbstractButton* checked = group_->checkedButton();
    // Empty while no segment has been added.
    return checked == nullptr ? QString() : checked->property("segmentValue").toString();
}

void SegmentedSelector::setValue(const QString& value) {
    for (QAbstractButton* button : group_->buttons()) {
        // setChecked() emits no click, so valueChosen stays silent. An unknown value matches no
        // button and leaves the choice as it was.
        if (button->property("segmentValue").toString() == value) button->setChecked(true);
    }
}

}  // namespace kavro
