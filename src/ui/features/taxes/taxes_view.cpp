/*
 * Builds the tax page from the view model's state and rebuilds it whenever the model signals a
 * change. The constructor sets up a header with a period button and a setup button, a busy bar and
 * a scroll area, asks the model for the year to date and renders once. refresh() reads first(),
 * last(), figures() and loadError() and fills a new column chosen by the profile's regime. Buttons
 * and card callbacks open the period picker or one of three dialogs, each followed by a reload,
 * and the export reports back only to a page that still exists and is visible.
 */
#include "ui/features/taxes/taxes_view.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/time/app_clock.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/column_scroll_area.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/period_picker_dialog.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/features/taxes/contribution_dialog.h"
#include "ui/features/taxes/patent_dialog.h"
#include "ui/features/taxes/tax_cards.h"
#include "ui/features/taxes/tax_profile_dialog.h"
#include "ui/view_models/taxes_view_model.h"

namespace kavro {

namespace {

// Every form but ooo gets the sole proprietor's title.
QString formText(BusinessForm form) {
    return form == BusinessForm::ooo ? QStringLiteral("ООО") : QStringLiteral("Индивидуальный предприниматель");
}

QString regimeText(TaxRegime regime) {
    switch (regime) {
        case TaxRegime::psn:
            return QStringLiteral("Патент (ПСН)");
        case TaxRegime::usnIncome:
            return QStringLiteral("УСН «Доходы»");
        case TaxRegime::usnIncomeExpense:
            return QStringLiteral("УСН «Доходы минус расходы»");
        // none gives an empty string; refresh never asks for it, since that regime shows the setup
        // prompt instead.
        case TaxRegime::none:
            break;
    }
    return {};
}

// The icon is tinted in the theme's primary colour, and the C string is read as Latin-1 to become
// the object name.
QPushButton* outlined(const QString& text, const char* name, AppIcons::Kind icon) {
    auto* button = new QPushButton(AppIcons::icon(icon, AppTheme::primary()), text);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

// period_ starts with no text; refresh() writes the range into it, which is why the constructor
// ends by calling refresh().
TaxesView::TaxesView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      taxes_(registry.get<TaxesViewModel>()),
      header_(nullptr),
      period_(outlined(QString(), "periodButton", AppIcons::Kind::calendar)),
      progress_(new QProgressBar),
      scroll_(new ColumnScrollArea(new QWidget)) {
    setObjectName(QStringLiteral("taxesView"));
    QPushButton* setup = outlined(QStringLiteral("Настройка"), "profileButton", AppIcons::Kind::tune);
    connect(period_, &QPushButton::clicked, this, [this] { guarded(this, [this] { pickPeriod(); }); });
    connect(setup, &QPushButton::clicked, this, [this] { guarded(this, [this] { openProfile(); }); });
    // header_ is made only here, after the two buttons it carries exist; the initialiser list
    // leaves it null until then.
    header_ = new PageHeader(QStringLiteral("Налоги"), QString(), {period_, setup});

    progress_->setObjectName(QStringLiteral("taxesProgress"));
    // A range of 0 to 0 makes the bar a busy indicator with no percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(240);
    scroll_->setObjectName(QStringLiteral("taxesScroll"));
    scroll_->setFocusPolicy(Qt::NoFocus);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 0);
    page->setSpacing(16);
    page->addWidget(header_);
    page->addWidget(progress_, 0, Qt::AlignCenter);
    page->addWidget(scroll_, 1);

    // Connected before showYearToDate runs, so any change that call signals already reaches
    // refresh().
    connect(&taxes_, &TaxesViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    // Each visit starts again at the year to date, with fresh figures.
    guarded(this, [this] { taxes_.showYearToDate(); });
    // Renders the state as it stands, even if no change is signalled; with neither figures nor an
    // error that is only the busy bar.
    refresh();
}

void TaxesView::refresh() {
    period_->setText(dateText(taxes_.first()) + QStringLiteral(" — ") + dateText(taxes_.last()));
    const std::optional<TaxFigures>& figures = taxes_.figures();
    // Three states follow: loading (no figures, no error) shows only the bar; an error, figures or
    // both show the scroll area.
    const bool failed = !taxes_.loadError().empty();
    progress_->setVisible(!figures && !failed);
    scroll_->setVisible(figures.has_value() || failed);
    // While loading, the previous content stays inside the hidden scroll area and is not rebuilt.
    if (!figures && !failed) return;

    // A new column is built on every refresh and handed whole to replaceContent.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(16);
    if (failed) {
        QLabel* error = errorHint(QString::fromStdString(taxes_.loadError()), QStringLiteral("taxesLoadError"));
        // Plain text, so the error's message is never read as markup.
        error->setTextFormat(Qt::PlainText);
        column->addWidget(error);
    }
    if (figures) {
        const TaxProfile& profile = figures->profile;
        const TaxRegime regime = profile.regime();
        // The subtitle changes only when figures exist; with an error alone it keeps what it said
        // before.
        header_->setSubtitle(regime == TaxRegime::none
                                 ? QStringLiteral("Выберите налоговый режим")
                                 : formText(profile.businessForm()) + QStringLiteral(" · ") + regimeText(regime));
        // The stretch here and the one after the branch put the prompt in the middle of the
        // column.
        if (regime == TaxRegime::none) {
            column->addStretch(1);
            column->addWidget(setupPrompt(), 0, Qt::AlignCenter);
        } else {
            // Cards follow a fixed order. For usnIncome that is the disclaimer, the usnIncome
            // card, the calendar and the income card; for psn it is the disclaimer, the calendar,
            // the patents and the income card.
            column->addWidget(TaxCards::disclaimer());
            if (regime == TaxRegime::usnIncome) {
                column->addWidget(
                    TaxCards::usnIncome(figures->usnIncome, profile.hasEmployees(), [this] { openContribution(); }));
            }
            if (regime == TaxRegime::usnIncomeExpense) column->addWidget(TaxCards::usnExpense(figures->usnExpense));
            // TaxCards::calendar may return null, and then no calendar card is added.
            if (QWidget* calendar = TaxCards::calendar(figures->calendar)) column->addWidget(calendar);
            if (regime == TaxRegime::psn) {
                column->addWidget(TaxCards::patents(figures->patents, [this] { openPatent(); }));
            }
            column->addWidget(TaxCards::income(figures->incomeRegister, [this] { exportBook(); }));
        }
    }
    column->addStretch(1);
    scroll_->replaceContent(content);
}

// Built again on each refresh while the regime is none; its button opens the same profile dialog
// as the header's setup button.
QWidget* TaxesView::setupPrompt() {
    auto* prompt = new QWidget;
    prompt->setObjectName(QStringLiteral("setupPrompt"));
    auto* column = new QVBoxLayout(prompt);
    column->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(AppIcons::icon(AppIcons::Kind::receipt, AppTheme::onSurfaceVariant()).pixmap(64, 64));
    column->addWidget(icon, 0, Qt::AlignCenter);
    QLabel* text = textLabel(QStringLiteral("Укажите форму бизнеса и налоговый режим —\nпрограмма начнёт готовить "
                                            "регистры для бухгалтера."),
                             QStringLiteral("setupText"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text, 0, Qt::AlignCenter);
    auto* button = new QPushButton(QStringLiteral("Настроить"));
    button->setObjectName(QStringLiteral("setupButton"));
    button->setProperty("filled", true);
    connect(button, &QPushButton::clicked, this, [this] { guarded(this, [this] { openProfile(); }); });
    column->addWidget(button, 0, Qt::AlignCenter);
    return prompt;
}

void TaxesView::pickPeriod() {
    const QDate lastOffered = calendarDate(AppClock().now() + 86400);
    openDialog(this,
               new PeriodPickerDialog(calendarDate(taxes_.first()), calendarDate(taxes_.last()), this, lastOffered),
               [this](PeriodPickerDialog& dialog) {
                   // The dialog works in calendar dates and the model in time points: the bounds
                   // go out through calendarDate and come back through midnightOf.
                   taxes_.setPeriod(midnightOf(dialog.first()), midnightOf(dialog.last()));
               });
}

// However a dialog closes, the page reads its figures again.
void TaxesView::openProfile() {
    // The auto& parameter lets one lambda accept the dialog reference openDialog passes to either
    // callback.
    const auto reload = [this](auto&) { taxes_.load(); };
    openDialog(this, new TaxProfileDialog(taxes_, this), reload, reload);
}

void TaxesView::openContribution() {
    const auto reload = [this](auto&) { taxes_.load(); };
    openDialog(this, new ContributionDialog(taxes_, this), reload, reload);
}

void TaxesView::openPatent() {
    const auto reload = [this](auto&) { taxes_.load(); };
    openDialog(this, new PatentDialog(taxes_, this), reload, reload);
}

void TaxesView::exportBook() {
    // The export may finish after the page is gone; the QPointer is then null, and a hidden page
    // shows no message either.
    QPointer<TaxesView> page(this);
    taxes_.exportBook(
        this,
        [page](const std::string& path) {
            if (page && page->isVisible()) {
                showSuccess(page, QStringLiteral("КУДиР выгружена: ") + QString::fromStdString(path));
            }
        },
        [page](std::exception_ptr error) {
            if (page && page->isVisible()) showError(page, error);
        });
}

}  // namespace kavro
