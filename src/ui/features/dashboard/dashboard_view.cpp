/*
 * Builds the summary page from the reports view model's last summary: a grid of figure cards, then
 * the best sellers and the goods running low as two cards, side by side or stacked by width.
 * refresh() runs on every change of the reports or the session, rebuilding the figures and
 * replacing both list cards; when only the loading state changes, showLoading() alone runs. A
 * failed load is shown as a message only while the page is visible, and the layout is refitted to
 * the width after each refresh and each resize.
 */
#include "ui/features/dashboard/dashboard_view.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <algorithm>

#include "domain/models/employee.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/column_scroll_area.h"
#include "ui/core/widgets/discard_later.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/metric_grid.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/round_badge.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/core/widgets/titled_card.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

namespace {

// The theme's warning colour, used for the badge and the marks of the low-stock card.
QColor amber() { return AppTheme::warning(); }

// Returns a copy of the colour with the given alpha, for the pale badge backgrounds.
QColor faded(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

QWidget* bestSellersCard(const ReportSummary& summary) {
    auto* card = new TitledCard(QStringLiteral("Хиты продаж"));
    card->setObjectName(QStringLiteral("bestSellersCard"));
    // With no products the card shows only the empty text, and the loop below adds no rows.
    if (summary.topProducts().empty()) {
        card->addEmptyText(
            QStringLiteral("Продаж за период пока нет.\nОткройте смену в кассе, и первая продажа появится здесь."));
    }
    int position = 0;
    for (const TopProduct& product : summary.topProducts()) {
        // Positions count from 1: the first product listed gets badge 1, the second 2, in the
        // summary's order.
        auto* badge = new RoundBadge(QString::number(++position), AppTheme::primary(), faded(AppTheme::primary(), 31));
        auto* row = new ListRow(badge, QString::fromStdString(product.name()),
                                quantityWithUnit(product.quantity(), product.unit()), money(product.revenue()));
        row->emphasiseValue();
        card->body()->addWidget(row);
    }
    // The stretch keeps the rows at the top when this card is shorter than its neighbour.
    card->body()->addStretch(1);
    return card;
}

QWidget* runningOutCard(const ReportSummary& summary) {
    auto* card = new TitledCard(QStringLiteral("Заканчивается"));
    card->setObjectName(QStringLiteral("runningOutCard"));
    const std::vector<Product>& low = summary.lowStock();
    if (low.empty()) {
        card->addEmptyText(QStringLiteral("Остатки в норме"));
    } else {
        auto* count =
            new RoundBadge(wholeNumber(static_cast<long long>(summary.lowStockCount())), amber(), faded(amber(), 38));
        count->setObjectName(QStringLiteral("lowStockCount"));
        card->titleRow()->insertWidget(1, count);
    }
    // With fewer low products than listedLowStock, every one of them is listed.
    for (std::size_t i = 0; i < std::min(low.size(), ReportsViewModel::listedLowStock); ++i) {
        const Product& product = low[i];
        auto* mark = new QLabel;
        mark->setPixmap(AppIcons::icon(AppIcons::Kind::warning, amber()).pixmap(22, 22));
        auto* row = new ListRow(mark, QString::fromStdString(product.name()),
                                QStringLiteral("Минимум: ") + quantityWithUnit(product.minStock(), product.unit()),
                                quantityWithUnit(product.stock(), product.unit()));
        row->emphasiseValue(amber());
        card->body()->addWidget(row);
    }
    card->body()->addStretch(1);
    return card;
}

}  // namespace

DashboardView::DashboardView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      reports_(registry.get<ReportsViewModel>()),
      session_(registry.get<SessionViewModel>()),
      progress_(new QProgressBar),
      loading_(loadingLabel(QStringLiteral("dashboardLoading"))),
      content_(new QWidget),
      scroll_(new ColumnScrollArea(content_)),
      cards_(new MetricGrid({twoColumnsFrom, fourColumnsFrom, 2.4, 3.0})),
      lists_(new QBoxLayout(QBoxLayout::LeftToRight)) {
    setObjectName(QStringLiteral("dashboardView"));

    auto* refreshButton = new QToolButton;
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setToolTip(QStringLiteral("Обновить"));
    refreshButton->setIcon(AppIcons::icon(AppIcons::Kind::refresh, AppTheme::onPrimaryContainer()));
    refreshButton->setIconSize(QSize(22, 22));
    AppTheme::setRole(*refreshButton, "tonal");
    connect(refreshButton, &QToolButton::clicked, this, [this] { guarded(this, [this] { reports_.load(); }); });

    progress_->setObjectName(QStringLiteral("dashboardProgress"));
    // A range of 0 to 0 makes the bar a busy indicator with no percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(240);

    lists_->setSpacing(16);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(cards_);
    column->addLayout(lists_);
    column->addStretch(1);

    scroll_->setObjectName(QStringLiteral("dashboardScroll"));
    // The page scrolls by the wheel; the area itself is no stop of the Tab key.
    scroll_->setFocusPolicy(Qt::NoFocus);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 0);
    page->setSpacing(16);
    page->addWidget(new PageHeader(QStringLiteral("Сводка"),
                                   QStringLiteral("Главные показатели за выбранные в отчётах 30 дней"),
                                   {refreshButton}));
    page->addWidget(progress_, 0, Qt::AlignCenter);
    page->addWidget(loading_, 0, Qt::AlignCenter);
    page->addWidget(scroll_, 1);

    connect(&reports_, &ReportsViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    // A change of the loading state only touches the indicators; the cards wait for changed.
    connect(&reports_, &ReportsViewModel::loadingChanged, this, [this] { showLoading(); });
    connect(&reports_, &ReportsViewModel::loadFailed, this, [this](const std::exception_ptr& error) {
        if (isVisible()) showError(this, error);
    });
    // The session decides whether cost figures may be shown, so a change of user redraws the
    // figures.
    connect(&session_, &SessionViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    refresh();
}

void DashboardView::showLoading() {
    // The bar stands in for a page with nothing to show yet, while the label marks any load
    // running, including a reload over figures already shown.
    progress_->setVisible(!reports_.summary());
    loading_->setVisible(reports_.loading());
}

void DashboardView::refresh() {
    showLoading();
    const ReportSummary* summary = reports_.summary();
    scroll_->setVisible(summary != nullptr);
    // With no summary yet the cards are left as they are, hidden along with the scroll area.
    if (!summary) return;

    // Without a signed-in employee holding viewCosts, profit and stock value are left out, so the
    // grid gets two figures instead of four.
    const bool costs = session_.employee() && session_.employee()->can(EmployeePermissions::viewCosts);
    QList<MetricGrid::Figure> figures{{QStringLiteral("Выручка"), money(summary->revenue()), AppIcons::Kind::barChart}};
    if (costs) figures.append({QStringLiteral("Прибыль"), money(summary->profit()), AppIcons::Kind::savings});
    figures.append({QStringLiteral("Средний чек"), money(summary->avgCheck()), AppIcons::Kind::receipt});
    if (costs) {
        figures.append(
            {QStringLiteral("Стоимость склада"), money(summary->stockValue().toDouble()), AppIcons::Kind::box});
    }
    cards_->setFigures(figures);

    // The old cards are handed to discardLater before new ones take their place in lists_.
    discardLater(bestSellers_);
    discardLater(runningOut_);
    bestSellers_ = bestSellersCard(*summary);
    runningOut_ = runningOutCard(*summary);
    lists_->addWidget(bestSellers_, 1);
    lists_->addWidget(runningOut_, 1);
    // The new cards are fitted at once rather than on the next resize.
    fitWidth();
}

void DashboardView::fitWidth() {
    cards_->fitPageWidth(width());
    // At a width of 900 the lists stand side by side; at 800, below listsSideBySideFrom of 850,
    // they stack.
    lists_->setDirection(width() >= listsSideBySideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void DashboardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The base handler runs first, then the grid and the lists follow the new width.
    fitWidth();
}

}  // namespace kavro
