/*
 * Builds a collapsible section: a checkable tool button acts as the header and shows or hides the
 * content widget below it, whose layout body_ holds what the caller adds. It starts collapsed, and
 * setExpanded keeps the arrow and the content in step with the checked state, whether called
 * directly or by the toggle signal.
 */
#include "ui/core/widgets/expandable_section.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace kavro {

ExpandableSection::ExpandableSection(const QString& title, const QString& subtitle, bool boldTitle, QWidget* parent)
    : QWidget(parent), header_(new QToolButton), content_(new QWidget), body_(new QVBoxLayout(content_)) {
    setObjectName(QStringLiteral("expandableSection"));
    header_->setObjectName(QStringLiteral("sectionHeader"));
    header_->setCheckable(true);
    header_->setAutoRaise(true);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setArrowType(Qt::RightArrow);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A subtitle goes on a second line of the same button text.
    header_->setText(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle);
    if (boldTitle) {
        QFont bold = header_->font();
        bold.setBold(true);
        header_->setFont(bold);
    }
    body_->setContentsMargins(24, 0, 0, 0);
    body_->setSpacing(0);
    content_->setVisible(false);
    connect(header_, &QToolButton::toggled, this, &ExpandableSection::setExpanded);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(content_);
}

// isVisibleTo gives the right answer even while the section itself is hidden.
bool ExpandableSection::expanded() const { return content_->isVisibleTo(this); }

void ExpandableSection::setExpanded(bool expanded) {
    // Setting the state the button already has emits no second toggle, so the slot does not loop.
    header_->setChecked(expanded);
    header_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(expanded);
}

}  // namespace kavro
