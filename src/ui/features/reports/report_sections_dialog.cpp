/*
 * Asks which report sections to use, through an "all" box and one box per section in
 * ReportSectionValue::all() order. Every toggle edits chosen_, the unordered working choice, and
 * then calls showChoice, which re-derives every box and the proceed button from the ordered
 * sections(). Signals are blocked during that sync, so setting a box never feeds back into the
 * handlers.
 */
#include "ui/features/reports/report_sections_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "domain/models/report_section_value.h"
#include "ui/core/widgets/dialog_buttons.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

ReportSectionsDialog::ReportSectionsDialog(const QString& title, QWidget* parent)
    : QDialog(parent), all_(new QCheckBox(QStringLiteral("Все отчёты"))), chosen_(ReportSectionValue::all()) {
    setObjectName(QStringLiteral("reportSectionsDialog"));
    setWindowTitle(title);
    all_->setObjectName(QStringLiteral("allSections"));

    auto* frame = new DialogFrame(*this, 540);
    frame->setTitle(title)->setTextFormat(Qt::PlainText);
    QVBoxLayout* column = frame->body();
    column->addWidget(all_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    for (ReportSection section : ReportSectionValue::all()) {
        auto* box = new QCheckBox(QString::fromUtf8(ReportSectionValue::title(section)));
        box->setObjectName(QStringLiteral("section_") + QString::fromUtf8(ReportSectionValue::name(section)));
        connect(box, &QCheckBox::toggled, this, [this, section](bool on) {
            // The section is erased before it may be pushed, so ticking an already chosen section
            // still leaves exactly one entry.
            chosen_.erase(std::remove(chosen_.begin(), chosen_.end(), section), chosen_.end());
            if (on) chosen_.push_back(section);
            showChoice();
        });
        boxes_.append(box);
        column->addWidget(box);
    }
    connect(all_, &QCheckBox::toggled, this, [this](bool on) {
        // The "all" box replaces the whole choice: ticked gives every section, unticked gives
        // none.
        chosen_ = on ? ReportSectionValue::all() : ReportSectionSet{};
        showChoice();
    });

    auto* buttons = new DialogButtons(*this, QStringLiteral("Отмена"), "sectionsCancel", QStringLiteral("Продолжить"),
                                      "sectionsProceed");
    // Kept so showChoice can enable or disable it; it is assigned before the first showChoice call
    // that dereferences it.
    proceed_ = buttons->yes();

    frame->setButtons(buttons);
    // A question before the report goes out: closing it is the answer no.
    frame->setAsksBeforeClosing(false);
    // Initial sync: with chosen_ holding every section, all boxes and "all" start ticked and
    // proceed is enabled.
    showChoice();
}

ReportSectionSet ReportSectionsDialog::sections() const {
    // Rebuilds the choice in the fixed order: a choice made as [C, A] comes back as [A, C] when A
    // precedes C in all().
    ReportSectionSet ordered;
    for (ReportSection section : ReportSectionValue::all()) {
        if (std::find(chosen_.begin(), chosen_.end(), section) != chosen_.end()) ordered.push_back(section);
    }
    return ordered;
}

void ReportSectionsDialog::showChoice() {
    const ReportSectionSet chosen = sections();
    {
        // Without the block, unticking "all" here would run its handler and clear the whole
        // choice; e.g. unticking one of nine sections would wipe the other eight.
        const QSignalBlocker block(all_);
        all_->setChecked(chosen.size() == ReportSectionValue::all().size());
    }
    for (int i = 0; i < boxes_.size(); ++i) {
        const QSignalBlocker block(boxes_[i]);
        // Boxes were appended in all() order, so index i maps to the i-th section.
        const ReportSection section = ReportSectionValue::all()[static_cast<std::size_t>(i)];
        boxes_[i]->setChecked(std::find(chosen.begin(), chosen.end(), section) != chosen.end());
    }
    // Proceeding with no section chosen is impossible: the button stays disabled while the choice
    // is empty.
    proceed_->setEnabled(!chosen.empty());
}

}  // namespace kavro
