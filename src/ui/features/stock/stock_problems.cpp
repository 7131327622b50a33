/*
 * Builds the problems tab as a scrolling column of cards made from the view model's discrepancy
 * and issue lists. rebuild compares the list pointers and the `current` flag with those it last
 * built from and, only on a change, deletes everything in the column and adds the discrepancy
 * section, the issue section or an empty-state label. Each discrepancy card carries a fix button
 * that opens a reason dialog through askReconcile and then calls reconcile. Each issue card
 * carries a resolve button and, for duplicate barcodes, one that opens DuplicateBarcodeDialog.
 * Every button handler runs inside guarded.
 */
#include "ui/features/stock/stock_problems.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/heading_label.h"
#include "ui/core/widgets/icon_button.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/reason_dialog.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/stock/stock_dialogs.h"
#include "ui/view_models/stock_view_model.h"

namespace kavro {

namespace {

// A card holding the row and, under it, the lines given.
QFrame* cardOf(QWidget* row, const QString& name, const QList<QWidget*>& below = {}) {
    auto* card = new QFrame;
    card->setObjectName(name);
    card->setProperty("card", true);
    auto* layout = new QVBoxLayout(card);
    // Spacing 0 keeps the lines below tight under the row; the gaps come from the row's and lines'
    // own margins.
    layout->setContentsMargins(16, 6, 12, 6);
    layout->setSpacing(0);
    layout->addWidget(row);
    for (QWidget* line : below) layout->addWidget(line);
    return card;
}

// What the reconciliation does to the batches: they are brought to the card's stock, to nothing
// below zero.
QString batchesCorrection(const StockDiscrepancy& d) {
    const std::string& unit = d.unit();
    // A negative card stock is clamped, so batches are never brought below zero: stock −2 with
    // batches 3 gives wanted 0 and "Лишние 3"; stock 5 with batches 3 gives "Недостающие 2".
    const double wanted = std::max(d.stock(), 0.0);
    // Equal amounts take the second branch.
    if (d.batches() > wanted) {
        return QStringLiteral("Лишние ") + quantityWithUnit(d.batches() - wanted, unit) +
               QStringLiteral(" спишутся с партий, начиная с самых старых.");
    }
    return QStringLiteral("Недостающие ") + quantityWithUnit(wanted - d.batches(), unit) +
           QStringLiteral(" добавятся партией «Сверка остатка» по средней себестоимости.");
}

}  // namespace

StockProblems::StockProblems(StockViewModel& stock, QWidget* parent)
    : QWidget(parent), stock_(stock), column_(new QVBoxLayout) {
    auto* content = new QWidget;
    content->setLayout(column_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable, so the content's width follows the viewport and the cards fill it.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void StockProblems::rebuild(bool current) {
    // A load starting or the filter switched leaves the lists as they are.
    if (stock_.discrepancies().get() == builtDiscrepancies_ && stock_.issues().get() == builtIssues_ &&
        current == builtCurrent_)
        return;
    // The new sources are recorded before the column is emptied, so the next call with the same
    // lists returns early.
    builtDiscrepancies_ = stock_.discrepancies().get();
    builtIssues_ = stock_.issues().get();
    builtCurrent_ = current;
    // takeAt(0) runs until it returns null, emptying the column; spacing and stretch items have no
    // widget, and deleting their null widget pointer does nothing.
    while (QLayoutItem* item = column_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Nothing at all is shown unless the figures are current; only then does the empty-state label
    // appear.
    if (!stock_.hasProblems()) {
        // A check still running, or one that failed, found nothing to say yet.
        if (!current) return;
        auto* none =
            new QLabel(QStringLiteral("Расхождений нет: остаток каждого товара\nсовпадает с журналом движений."));
        none->setObjectName(QStringLiteral("problemsEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setProperty("muted", true);
        // Stretch 1 lets the label take the whole column, so its text sits centred in it.
        column_->addWidget(none, 1);
        return;
    }
    // The total count decides, not the length of the list shown, which may hold fewer.
    if (stock_.discrepancyCount() > 0) addDiscrepancies();
    if (!stock_.issues()->empty()) addIssues();
    // The stretch pushes the cards to the top.
    column_->addStretch(1);
}

void StockProblems::addDiscrepancies() {
    column_->addWidget(new HeadingLabel(QStringLiteral("Остаток не сходится с движениями"), 1.1));
    column_->addWidget(
        hintLabel(QStringLiteral("Кто-то изменил остаток мимо документов. Программа не исправляет это "
                                 "сама — нужно решение администратора.")));
    // The subtitle puts the card's stock beside the journal's, and the difference is stock minus
    // journal: stock 10 and journal 7 show "разница 3".
    for (const StockDiscrepancy& d : *stock_.discrepancies()) {
        const std::string& unit = d.unit();
        auto* row = new ListRow(nullptr, QString::fromStdString(d.name()),
                                QStringLiteral("остаток ") + quantityWithUnit(d.stock(), unit) +
                                    QStringLiteral(", по движениям ") + quantityWithUnit(d.journal(), unit) +
                                    QStringLiteral(" — разница ") + quantityWithUnit(d.stock() - d.journal(), unit),
                                {});
        auto* fix = new QPushButton(QStringLiteral("Исправить"));
        fix->setObjectName(QStringLiteral("reconcileButton"));
        fix->setAutoDefault(false);
        row->layout()->addWidget(fix);
        // d is captured by value, so the handler keeps its own copy after the view model's list
        // changes; the next rebuild deletes the button, and the handler goes with it.
        connect(fix, &QPushButton::clicked, this, [this, d] { guarded(this, [&] { askReconcile(d); }); });
        // A product whose journal agrees differs only in its batches, which the line above shows
        // as no difference at all.
        QList<QWidget*> below;
        if (d.batchesDiffer()) {
            // Set as the row's subtitle is, right under it.
            QLabel* line = textLabel(QStringLiteral("в партиях ") + quantityWithUnit(d.batches(), unit) +
                                         QStringLiteral(" при остатке ") + quantityWithUnit(d.stock(), unit),
                                     QStringLiteral("batchesLine"));
            line->setProperty("muted", true);
            line->setWordWrap(true);
            line->setContentsMargins(0, 0, 0, 6);
            // With a line below it, the row's bottom margin shrinks to 2 so the line reads as part
            // of it.
            row->layout()->setContentsMargins(0, 6, 0, 2);
            below << line;
        }
        column_->addWidget(cardOf(row, QStringLiteral("discrepancy_") + QString::number(d.id()), below));
    }
    // A card each for the first ones only: a file gone wrong may have thousands, and each fix
    // brings the next ones up.
    const std::size_t more = stock_.discrepancyCount() - stock_.discrepancies()->size();
    if (more > 0) {
        column_->addWidget(hintLabel(QStringLiteral("И ещё ") +
                                         countText(static_cast<long long>(more), "товар", "товара", "товаров") +
                                         QStringLiteral(" с расхождением: они появятся здесь, когда эти будут "
                                                        "исправлены."),
                                     QStringLiteral("moreDiscrepancies")));
    }
}

void StockProblems::addIssues() {
    // Extra space sets this section off from the discrepancies above.
    column_->addSpacing(8);
    column_->addWidget(new HeadingLabel(QStringLiteral("Найдено при обновлении базы"), 1.1));
    for (const SqlRow& issue : *stock_.issues()) {
        // An id that is not a number becomes 0.
        const std::int64_t id = issue["id"].toInt().value_or(0);
        const QString details = QString::fromStdString(issue["details"].text());
        // Only the duplicate-barcode kind gets a subtitle and a "Показать" button; other kinds
        // show just their details.
        const bool duplicate = issue["kind"].text() == "duplicate_barcode";
        auto* icon = new QLabel;
        icon->setPixmap(AppIcons::icon(AppIcons::Kind::qr, AppTheme::onSurfaceVariant()).pixmap(24, 24));
        auto* row = new ListRow(
            icon, details,
            duplicate ? QStringLiteral("При сканировании касса возьмёт первый попавшийся из этих товаров") : QString(),
            {});
        if (duplicate) {
            auto* show = new QPushButton(QStringLiteral("Показать"));
            show->setObjectName(QStringLiteral("showDuplicatesButton"));
            show->setAutoDefault(false);
            show->setFlat(true);
            row->layout()->addWidget(show);
            // The details text is captured by value; the dialog finds the barcode in it again.
            connect(show, &QPushButton::clicked, this, [this, details] {
                guarded(this, [&] { openDialog(this, new DuplicateBarcodeDialog(stock_, details, this)); });
            });
        }
        auto* resolve = new IconButton(QStringLiteral("resolveIssueButton"), AppIcons::Kind::check, AppTheme::primary(),
                                       QStringLiteral("Отметить разобранным"), 20);
        row->layout()->addWidget(resolve);
        // The id is captured by value and handed to resolveIssue.
        connect(resolve, &QToolButton::clicked, this, [this, id] { guarded(this, [&] { stock_.resolveIssue(id); }); });
        column_->addWidget(cardOf(row, QStringLiteral("issue_") + QString::number(id)));
    }
}

void StockProblems::askReconcile(const StockDiscrepancy& d) {
    // The question says what the reconciliation will write for this product: a journal row, a
    // correction of its batches, or both.
    QString figures =
        QString::fromStdString(d.name()) + QStringLiteral(": остаток ") + quantityWithUnit(d.stock(), d.unit());
    QStringList doing;
    // Each differing part adds its figure to the first line and its effect to the list below; both
    // may apply.
    if (d.journalDiffers()) {
        figures += QStringLiteral(", по движениям ") + quantityWithUnit(d.journal(), d.unit());
        doing << QStringLiteral("В журнал добавится корректирующее движение — история останется полной.");
    }
    if (d.batchesDiffer()) {
        figures += QStringLiteral(", в партиях ") + quantityWithUnit(d.batches(), d.unit());
        doing << batchesCorrection(d);
    }
    // When both differ, the journal title is used.
    auto* question = new ReasonDialog(d.journalDiffers() ? QStringLiteral("Выровнять остаток по движениям?")
                                                         : QStringLiteral("Выровнять партии по остатку?"),
                                      figures + QStringLiteral(".\n") + doing.join(QLatin1Char('\n')),
                                      QStringLiteral("Причина"), QStringLiteral("Исправить"), this);
    // The product's name was typed by someone: never read as markup.
    question->findChild<QLabel*>(QStringLiteral("confirmContent"))->setTextFormat(Qt::PlainText);
    // Only the id is kept for the callback: d may be destroyed once the lists are rebuilt while
    // the dialog is open.
    const std::int64_t id = d.id();
    openDialog(this, question,
               [this, id](ReasonDialog& dialog) { stock_.reconcile(id, dialog.reason().toStdString()); });
}

}  // namespace kavro
