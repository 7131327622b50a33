/*
 * Builds a card frame laid out as one fixed column: the title row first, then the body column that
 * callers fill through body(), addNote and addEmptyText. The title row has a stretch after the
 * title, so anything a caller adds to titleRow() lands after that stretch, at the row's far end.
 */
#include "ui/core/widgets/titled_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/core/widgets/text_labels.h"

namespace kavro {

TitledCard::TitledCard(const QString& title, QWidget* parent)
    : QFrame(parent), title_(plainLabel(title)), titleRow_(new QHBoxLayout), body_(new QVBoxLayout) {
    setProperty("card", true);
    title_->setObjectName(QStringLiteral("cardTitle"));
    QFont bold = title_->font();
    // The title is 15% larger than the inherited font, and bold.
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    bold.setBold(true);
    title_->setFont(bold);
    titleRow_->setSpacing(8);
    titleRow_->addWidget(title_);
    titleRow_->addStretch(1);
    // Body rows sit flush; any gap between them is up to what callers add.
    body_->setSpacing(0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addLayout(titleRow_);
    column->addLayout(body_);
}

QString TitledCard::title() const { return title_->text(); }

QLabel* TitledCard::addNote(const QString& text) {
    auto* note = plainLabel(text);
    note->setObjectName(QStringLiteral("cardNote"));
    note->setProperty("muted", true);
    note->setWordWrap(true);
    body_->addWidget(note);
    return note;
}

QLabel* TitledCard::addEmptyText(const QString& text) {
    QLabel* empty = addNote(text);
    // The new object name tells this text apart from ordinary notes. The 24-pixel padding above
    // and below gives the empty list some height.
    empty->setObjectName(QStringLiteral("emptyText"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setContentsMargins(0, 24, 0, 24);
    return empty;
}

}  // namespace kavro
