/*
 * Builds the widgets of the taxes page from the figures of one load. Each builder that takes a
 * Refusable checks it first: with no value it returns a bare frame holding the refusal text under
 * the card's own object name. Otherwise it returns a TitledCard filled by the helpers here with
 * figure rows, dividers, small notes and at most one title-row button, which runs the caller's
 * action through guarded. Every widget is created without a parent, so the caller takes ownership
 * of what is returned. The only state the builders share is the orange taken from the theme's
 * warning colour.
 */
#include "ui/features/taxes/tax_cards.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/core/formatters/formatters.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/core/widgets/titled_card.h"

namespace kavro {

namespace {

// Initialised once during static initialisation, so it keeps the warning colour of that moment.
const QColor kOrange = AppTheme::warning();

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Rates are shown with no decimals.
QString percent(double rate) { return percentText(rate, 0); }

// A label and its figure at the right in medium weight; the total lines in bold.
void figure(TitledCard* card, const QString& label, Money amount, bool bold = false) {
    // Non-bold figures get medium weight on top of what textLabel sets. The bold flag goes to both
    // the value and the row, so the label matches the figure.
    QLabel* value = textLabel(moneyText(amount), QStringLiteral("taxFigure"), 1.0, bold);
    if (!bold) {
        QFont medium = value->font();
        medium.setWeight(QFont::Medium);
        value->setFont(medium);
    }
    card->body()->addLayout(figureRow(label, value, bold));
}

// Text figure, such as a rate, always in medium weight.
void figure(TitledCard* card, const QString& label, const QString& value) {
    QLabel* shown = textLabel(value, QStringLiteral("taxFigure"));
    QFont medium = shown->font();
    medium.setWeight(QFont::Medium);
    shown->setFont(medium);
    card->body()->addLayout(figureRow(label, shown));
}

// Divider with 4 px of space above and below, used between a card's groups of figures.
void line(TitledCard* card) {
    card->body()->addSpacing(4);
    card->body()->addWidget(divider());
    card->body()->addSpacing(4);
}

QPushButton* cardButton(TitledCard* card, const QString& text, const char* name, AppIcons::Kind icon,
                        std::function<void()> action) {
    auto* button = new QPushButton(AppIcons::icon(icon, AppTheme::primary()), text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    // The connection's context is the card, so the connection ends when the card is destroyed. An
    // empty action makes the click do nothing.
    QObject::connect(button, &QPushButton::clicked, card, [card, action = std::move(action)] {
        if (action) guarded(card, action);
    });
    // The button goes into the card's title row, not its body.
    card->titleRow()->addWidget(button);
    return button;
}

TitledCard* card(const QString& title, const char* name) {
    auto* made = new TitledCard(title);
    made->setObjectName(QString::fromLatin1(name));
    made->body()->setSpacing(6);
    return made;
}

// The refusal alone, where the card would stand.
QWidget* refusalCard(const std::string& refusal, const char* name) {
    auto* frame = new QFrame;
    // Uses the same object name the full card would have, so a lookup by name finds whichever of
    // the two was built.
    frame->setObjectName(QString::fromLatin1(name));
    frame->setProperty("card", true);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    QLabel* text = errorHint(qt(refusal), QStringLiteral("cardRefusal"));
    // Plain text, so QLabel never reads the refusal string as rich-text markup.
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    return frame;
}

QLabel* small(const QString& text, const char* name = nullptr) {
    // A null name leaves the label's object name empty.
    return hintLabel(text, name != nullptr ? QString::fromLatin1(name) : QString());
}

QLabel* smallError(const QString& text, const char* name) { return errorHint(text, QString::fromLatin1(name)); }

QLabel* iconLabel(AppIcons::Kind kind, const QColor& colour, int size = 20) {
    auto* label = new QLabel;
    label->setPixmap(AppIcons::icon(kind, colour).pixmap(size, size));
    return label;
}

}  // namespace

namespace TaxCards {

QWidget* disclaimer() {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("disclaimerCard"));
    // A warm tint, so the notice reads as a notice, not as a figure.
    AppTheme::setRole(*frame, "notice");
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    // Aligned to the top, so the icon stays beside the first line when the text wraps.
    row->addWidget(iconLabel(AppIcons::Kind::info, AppTheme::onSurfaceVariant()), 0, Qt::AlignTop);
    QLabel* text = textLabel(QStringLiteral("Предварительный расчёт. Перед отправкой проверьте данные с бухгалтером "
                                            "или налоговым консультантом."),
                             QStringLiteral("disclaimerText"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return frame;
}

QWidget* usnIncome(const Refusable<UsnIncomeEstimate>& estimate, bool hasEmployees, std::function<void()> action) {
    // A refused estimate yields only the refusal frame. No button is added to it, so the
    // contribution action cannot be reached from that frame.
    if (!estimate.value) return refusalCard(estimate.refusal, "usnCard");
    const UsnIncomeEstimate& e = *estimate.value;
    TitledCard* made = card(QStringLiteral("УСН «Доходы» — предварительный расчёт"), "usnCard");
    cardButton(made, QStringLiteral("Взнос уплачен"), "contributionButton", AppIcons::Kind::plus, std::move(action));
    figure(made, QStringLiteral("Доходы за период"), e.incomeMoney());
    figure(made, QStringLiteral("Ставка"), percent(e.rate()));
    figure(made, QStringLiteral("Налог до уменьшения"), e.taxMoney());
    figure(made, QStringLiteral("Страховые взносы уплачено"), e.contributionsMoney());
    figure(made, QStringLiteral("Принято к уменьшению"), e.reductionMoney());
    // The half-reduction note shows only when the shop has employees and the estimate reports that
    // the cap was hit.
    if (hasEmployees && e.capped()) {
        made->body()->addWidget(
            smallError(QStringLiteral("С работниками налог уменьшается не более чем наполовину."), "cappedNote"));
    }
    line(made);
    figure(made, QStringLiteral("Налог к уплате (предварительно)"), e.payableMoney(), true);
    return made;
}

QWidget* usnExpense(const Refusable<UsnExpenseEstimate>& estimate) {
    if (!estimate.value) return refusalCard(estimate.refusal, "usnExpenseCard");
    const UsnExpenseEstimate& e = *estimate.value;
    TitledCard* made = card(QStringLiteral("УСН «Доходы минус расходы» — предварительный расчёт"), "usnExpenseCard");
    figure(made, QStringLiteral("Доходы"), e.incomeMoney());
    figure(made, QStringLiteral("Товары проданы и оплачены поставщику"), e.goodsPaidMoney());
    // The pending note appears only when the goods sold exceed those already paid to the supplier.
    // Its 16 px left margin indents it under the goods line.
    if (e.goodsTotalMoney() > e.goodsPaidMoney()) {
        QLabel* pending = smallError(QStringLiteral("Ещё ") + moneyText(e.pendingGoodsMoney()) +
                                         QStringLiteral(" нельзя учесть: товар продан, но поставщику не оплачен"),
                                     "pendingGoodsNote");
        pending->setContentsMargins(16, 0, 0, 0);
        made->body()->addWidget(pending);
    }
    figure(made, QStringLiteral("Прочие оплаченные расходы"), e.otherExpensesMoney());
    line(made);
    figure(made, QStringLiteral("Принято к расходам"), e.recognisedExpensesMoney());
    figure(made, QStringLiteral("Налоговая база"), e.taxBaseMoney());
    figure(made, QStringLiteral("Налог ") + percent(e.rate()), e.ordinaryTaxMoney());
    figure(made, QStringLiteral("Минимальный налог ") + percent(e.minRate()) + QStringLiteral(" с дохода"),
           e.minimumTaxMoney());
    line(made);
    // The total's label names the minimum tax when the estimate says it applies. The amount shown
    // is taxMoney in both cases.
    figure(made,
           e.minimumTaxApplies() ? QStringLiteral("К уплате — минимальный налог")
                                 : QStringLiteral("К уплате (предварительно)"),
           e.taxMoney(), true);
    if (e.hasLoss()) {
        made->body()->addWidget(small(
            QStringLiteral("За период получен убыток. Минимальный налог платится независимо от него."), "lossNote"));
    }
    // Undocumented expenses only add a warning with their count; they are not removed from any
    // figure here.
    if (e.undocumentedCount() > 0) {
        made->body()->addWidget(smallError(QStringLiteral("Расходов без подтверждающего документа: ") +
                                               wholeNumber(e.undocumentedCount()) +
                                               QStringLiteral(". Такой расход налоговая может не принять."),
                                           "undocumentedNote"));
    }
    // This caveat is added to every non-refused card, after any warnings.
    made->body()->addWidget(
        small(QStringLiteral("Допустимость конкретного расхода определяет бухгалтер: программа "
                             "видит только свои документы.")));
    return made;
}

QWidget* calendar(const Refusable<std::vector<TaxDeadline>>& deadlines) {
    // A refusal still returns a frame. Only an empty but successful list returns null, which the
    // caller must check before adding it anywhere.
    if (!deadlines.value) return refusalCard(deadlines.refusal, "calendarCard");
    if (deadlines.value->empty()) return nullptr;
    TitledCard* made = card(QStringLiteral("Налоговый календарь"), "calendarCard");
    for (const TaxDeadline& deadline : *deadlines.value) {
        // Days left picks the row's look. Below 0 means passed (error icon), 0 to 14 means soon
        // (orange bell plus a "через N дн." label), and above 14 means later. For example, 0 gives
        // the bell and "через 0 дн.", while 15 gives the plain calendar and no count.
        const std::int64_t left = deadline.daysLeft();
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("deadlineRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(12);
        QLabel* icon = left < 0     ? iconLabel(AppIcons::Kind::calendarOff, AppTheme::error())
                       : left <= 14 ? iconLabel(AppIcons::Kind::bell, kOrange)
                                    : iconLabel(AppIcons::Kind::calendar, AppTheme::onSurfaceVariant());
        // The object name follows the same three bands, so a row's band can be found by name.
        icon->setObjectName(left < 0     ? QStringLiteral("deadlinePassed")
                            : left <= 14 ? QStringLiteral("deadlineSoon")
                                         : QStringLiteral("deadlineLater"));
        layout->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(small(dateText(deadline.date()), "deadlineDate"));
        QLabel* title = textLabel(qt(deadline.title()), QStringLiteral("deadlineTitle"));
        title->setWordWrap(true);
        texts->addWidget(title);
        // An empty note adds no label.
        if (!deadline.note().empty()) texts->addWidget(small(qt(deadline.note()), "deadlineNote"));
        layout->addLayout(texts, 1);
        // Uses the same 0 to 14 band as the icon. Passed deadlines show no count.
        if (left >= 0 && left <= 14) {
            QLabel* soon = textLabel(QStringLiteral("через ") + wholeNumber(left) + QStringLiteral(" дн."),
                                     QStringLiteral("deadlineDaysLeft"), 0.85);
            AppTheme::setRole(*soon, "tone", QStringLiteral("warning"));
            layout->addWidget(soon, 0, Qt::AlignVCenter);
        }
        made->body()->addWidget(row);
    }
    // This caveat closes every non-empty calendar.
    made->body()->addWidget(
        small(QStringLiteral("Сроки приведены по общим правилам и без учёта праздничных дней и "
                             "региональных особенностей — сверьтесь с бухгалтером.")));
    return made;
}

QWidget* patents(const Refusable<std::vector<PatentStatus>>& patents, std::function<void()> action) {
    if (!patents.value) return refusalCard(patents.refusal, "patentsCard");
    TitledCard* made = card(QStringLiteral("Патенты"), "patentsCard");
    cardButton(made, QStringLiteral("Патент"), "addPatentButton", AppIcons::Kind::plus, std::move(action));
    // Unlike the calendar, an empty patent list still returns the card, with the add button and a
    // hint.
    if (patents.value->empty()) {
        made->addNote(QStringLiteral("Добавьте патент, чтобы вести книгу доходов и следить за лимитом."));
        return made;
    }
    for (const PatentStatus& patent : *patents.value) {
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("patentRow"));
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 6, 0, 6);
        column->setSpacing(4);
        QString name = qt(patent.name());
        // The number is appended after a middle dot only when there is one.
        if (!patent.number().empty()) name += QStringLiteral(" · ") + qt(patent.number());
        auto* head = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel* title = textLabel(name, QStringLiteral("patentName"));
        // Plain text, so the stored name and number are never read as markup.
        title->setTextFormat(Qt::PlainText);
        texts->addWidget(title);
        texts->addWidget(
            small(dateText(patent.validFrom()) + QStringLiteral(" — ") + dateText(patent.validTo()), "patentDays"));
        head->addLayout(texts, 1);
        head->addWidget(textLabel(moneyText(patent.incomeMoney()), QStringLiteral("patentIncome")), 0,
                        Qt::AlignVCenter);
        column->addLayout(head);

        // The test is strictly greater: income equal to the limit is not over, and it fills the
        // bar.
        const bool over = patent.incomeMoney() > patent.limitMoney();
        const double limit = static_cast<double>(patent.limitMoney().minor());
        // used is income divided by the limit, both in minor units, and a zero limit gives 0 so
        // nothing is divided by zero. Example: 450 000,00 ₽ of a 600 000,00 ₽ limit gives 0.75.
        const double used = limit == 0 ? 0 : static_cast<double>(patent.incomeMoney().minor()) / limit;
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("patentLimitBar"));
        // The range 0..1000 gives the bar tenths of a percent. used is clamped to 0..1 first, so
        // 0.75 becomes 750 and an overrun stays at 1000.
        bar->setRange(0, 1000);
        bar->setValue(static_cast<int>(std::clamp(used, 0.0, 1.0) * 1000));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        // Colour and tone come from over and the model's limitUsedPercent, not from used. They are
        // red when over, orange from 80 percent, and otherwise the primary colour with no tone.
        const QColor colour = over                              ? AppTheme::error()
                              : patent.limitUsedPercent() >= 80 ? kOrange
                                                                : AppTheme::primary();
        bar->setProperty("barColour", colour.name());
        AppTheme::setRole(*bar, "tone",
                          over                              ? QStringLiteral("error")
                          : patent.limitUsedPercent() >= 80 ? QStringLiteral("warning")
                                                            : QString());
        column->addWidget(bar);
        // With a zero limit and some income, over is true while used is 0. The bar is then empty
        // but red, and the text is the over-limit warning.
        column->addWidget(
            over ? smallError(QStringLiteral("Лимит доходов превышен — срочно к бухгалтеру: право на патент теряется с "
                                             "начала периода"),
                              "patentLimitText")
                 : small(QStringLiteral("Использовано ") + percentText(used * 100, 1) + QStringLiteral(" лимита ") +
                             moneyText(patent.limitMoney()),
                         "patentLimitText"));
        made->body()->addWidget(block);
    }
    return made;
}

QWidget* income(const std::vector<IncomeRegisterRow>& rows, std::function<void()> action) {
    TitledCard* made = card(QStringLiteral("Доходы по дням (кассовый метод)"), "incomeCard");
    cardButton(made, QStringLiteral("КУДиР в CSV"), "exportBookButton", AppIcons::Kind::download, std::move(action));
    made->body()->addWidget(small(QStringLiteral(
        "Безналичные суммы указаны по дате продажи — сверьте с датой зачисления в банковской выписке.")));
    line(made);
    // With no rows, the card keeps its button and cash-method note but shows the empty text and no
    // total.
    if (rows.empty()) {
        made->addEmptyText(QStringLiteral("За период доходов нет.\nДоходы появятся здесь после первых продаж."));
        return made;
    }
    Money total = Money::zero;
    for (const IncomeRegisterRow& row : rows) total += row.totalMoney();
    const std::size_t shown = std::min(rows.size(), listedDays);
    for (std::size_t i = 0; i < shown; ++i) {
        // Walks rows from the end, so the last row is listed first. With 40 rows, indices 39 down
        // to 9 appear, and the first nine rows count only in the total.
        const IncomeRegisterRow& day = rows[rows.size() - 1 - i];
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("incomeDay"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 3, 0, 3);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(textLabel(dateText(day.day()), QStringLiteral("incomeDate")));
        QString parts = QStringLiteral("нал. ") + moneyText(day.cashMoney()) + QStringLiteral(" · безнал. ") +
                        moneyText(day.cardMoney());
        // Refunds join the breakdown only when they are non-zero.
        if (day.refundsMoney() != Money::zero) parts += QStringLiteral(" · возвраты ") + moneyText(day.refundsMoney());
        texts->addWidget(small(parts, "incomeParts"));
        layout->addLayout(texts, 1);
        layout->addWidget(textLabel(moneyText(day.totalMoney()), QStringLiteral("incomeDayTotal")), 0,
                          Qt::AlignVCenter);
        made->body()->addWidget(row);
    }
    line(made);
    QLabel* sum = textLabel(moneyText(total), QStringLiteral("incomeTotal"), 1.0, true);
    made->body()->addLayout(figureRow(QStringLiteral("Итого за период"), sum, true));
    return made;
}

}  // namespace TaxCards

}  // namespace kavro
