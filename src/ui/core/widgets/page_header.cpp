/*
 * Builds the header as a row: a column with the large bold title over the muted subtitle, and
 * beside it, when actions are given, a holder whose FlowLayout wraps them into right-aligned
 * lines. The subtitle can change after construction and is shown only while it is non-empty.
 */
#include "ui/core/widgets/page_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/flow_layout.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

PageHeader::PageHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& actions, QWidget* parent)
    // Children from the start: showing a parentless label would open it as a window of its own
    // for a moment and take the activation from the main window.
    : QWidget(parent), title_(plainLabel(title, this)), subtitle_(plainLabel(subtitle, this)) {
    setObjectName(QStringLiteral("pageHeader"));
    title_->setObjectName(QStringLiteral("pageTitle"));
    subtitle_->setObjectName(QStringLiteral("pageSubtitle"));
    QFont headline = title_->font();
    // The title's font is 1.7 times the inherited size, so 10 points become 17.
    headline.setPointSizeF(headline.pointSizeF() * 1.7);
    headline.setBold(true);
    title_->setFont(headline);
    // A dynamic property that style sheets can match to draw the subtitle muted.
    subtitle_->setProperty("muted", true);
    subtitle_->setWordWrap(true);
    // An empty subtitle is hidden so it takes no height under the title; setSubtitle keeps the
    // same rule.
    subtitle_->setVisible(!subtitle.isEmpty());

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(texts, 1);
    if (!actions.isEmpty()) {
        // The holder gets its parent when the row takes it in, just after.
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("pageActions"));
        auto* flow = new FlowLayout(holder);
        for (QWidget* action : actions) flow->addWidget(action);
        holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Texts and actions both have stretch 1, so they share the spare width equally; with no
        // actions the texts take all of it.
        row->addWidget(holder, 1);
    }
}

QString PageHeader::title() const { return title_->text(); }

QString PageHeader::subtitle() const { return subtitle_->text(); }

void PageHeader::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

}  // namespace kavro
