/*
 * Builds the stock page: a header, a period button, a tab selector, loading and error labels, and
 * a stacked widget holding the turnover, expiring and problems pages. Each changed signal from
 * StockViewModel leads to refresh, which rereads the figures and resets both card models with row
 * callbacks. It derives one `current` flag that decides the empty states and the tab counts, and
 * passes it to StockProblems::rebuild and refreshTabs. showEvent asks the view model to load, on a
 * zero timer, after each show that is not spontaneous. The stacked pages are added in the order
 * that tab() returns their indices.
 */
#include "ui/features/stock/stock_report_view.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/time/app_clock.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/card_list_model.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/period_picker_dialog.h"
#include "ui/core/widgets/segmented_selector.h"
#include "ui/features/stock/stock_cards.h"
#include "ui/features/stock/stock_dialogs.h"
#include "ui/features/stock/stock_problems.h"
#include "ui/view_models/stock_view_model.h"

namespace kavro {

namespace {

// Besides being the selector's values, these names find the segment buttons as value + "Segment".
const QString turnoverTab = QStringLiteral("turnover");
const QString expiringTab = QStringLiteral("expiring");
const QString problemsTab = QStringLiteral("problems");

QDate localDate(Instant instant) {
    const std::tm local = localTime(instant);
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets: tm_year 124, tm_mon 0 gives
    // year 2024, month 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Shared setup for both lists; uniform item sizes let the view take every row's height from one
// row, and mouse tracking delivers mouse moves even with no button pressed.
QListView* cardList(const QString& name, CardListModel* model) {
    auto* list = new QListView;
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMouseTracking(true);
    list->setItemDelegate(new CardDelegate(list));
    list->setModel(model);
    AppTheme::setRole(*list, "cards");
    return list;
}

QLabel* centred(const QString& text, const QString& name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("muted", true);
    return label;
}

}  // namespace

StockReportView::StockReportView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      stock_(registry.get<StockViewModel>()),
      period_(new QPushButton(AppIcons::icon(AppIcons::Kind::calendar, AppTheme::primary()), {})),
      loading_(new QLabel(QStringLiteral("Загрузка…"))),
      loadError_(new QLabel),
      tabs_(new SegmentedSelector),
      pages_(new QStackedWidget),
      values_(new QLabel),
      onlyMoving_(new QCheckBox(QStringLiteral("Только с движением"))),
      turnoverEmpty_(
          centred(QStringLiteral("За период движения не было.\nДругой период выберите кнопкой с датами выше."),
                  QStringLiteral("turnoverEmpty"))),
      turnover_(new CardListModel(this)),
      expiringEmpty_(centred(QStringLiteral("Партий с близким сроком годности нет.\nСрок указывается при "
                                            "поступлении товара."),
                             QStringLiteral("expiringEmpty"))),
      expiring_(new CardListModel(this)),
      problems_(new StockProblems(stock_)) {
    setObjectName(QStringLiteral("stockReportView"));
    period_->setObjectName(QStringLiteral("stockPeriodButton"));
    period_->setAutoDefault(false);
    // The header is built here rather than in the initialiser list; header_ is declared first, so
    // it cannot be built from the members after it.
    header_ = new PageHeader(QStringLiteral("Остатки и движение"), {});
    loading_->setObjectName(QStringLiteral("stockLoading"));
    loading_->setProperty("muted", true);
    loadError_->setObjectName(QStringLiteral("stockLoadError"));
    // The engine's text may hold anything: never read as markup.
    loadError_->setTextFormat(Qt::PlainText);
    loadError_->setWordWrap(true);
    AppTheme::setRole(*loadError_, "tone", QStringLiteral("error"));
    tabs_->setObjectName(QStringLiteral("stockTabs"));
    // The three labels are long: in a narrow window they are cut rather than widen the window.
    tabs_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    tabs_->addSegment(turnoverTab, QStringLiteral("Оборотная ведомость"), AppIcons::Kind::barChart);
    // These two segments start without text; refreshTabs writes it, with or without a count.
    tabs_->addSegment(expiringTab, {}, AppIcons::Kind::calendar);
    tabs_->addSegment(problemsTab, {}, AppIcons::Kind::warning);
    values_->setObjectName(QStringLiteral("stockValues"));
    values_->setWordWrap(true);
    onlyMoving_->setObjectName(QStringLiteral("onlyWithMovementSwitch"));
    // Right-to-left puts the box to the right of its text.
    onlyMoving_->setLayoutDirection(Qt::RightToLeft);
    turnoverList_ = cardList(QStringLiteral("turnoverList"), turnover_);
    expiringList_ = cardList(QStringLiteral("expiringList"), expiring_);
    problems_->setObjectName(QStringLiteral("stockProblems"));

    auto* turnoverPage = new QWidget;
    auto* top = new QHBoxLayout;
    top->addWidget(values_, 1);
    top->addWidget(onlyMoving_);
    auto* turnoverColumn = new QVBoxLayout(turnoverPage);
    turnoverColumn->setContentsMargins(0, 0, 0, 0);
    turnoverColumn->addLayout(top);
    // The empty label and the list share the page; refresh shows at most one of them, and neither
    // while the figures are not current and there are no rows.
    turnoverColumn->addWidget(turnoverEmpty_, 1);
    turnoverColumn->addWidget(turnoverList_, 1);
    auto* expiringPage = new QWidget;
    auto* expiringColumn = new QVBoxLayout(expiringPage);
    expiringColumn->setContentsMargins(0, 0, 0, 0);
    expiringColumn->addWidget(expiringEmpty_, 1);
    expiringColumn->addWidget(expiringList_, 1);
    // The order here must match the indices tab() returns.
    pages_->addWidget(turnoverPage);
    pages_->addWidget(expiringPage);
    pages_->addWidget(problems_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(header_);
    // Under the title rather than beside it: the two dates beside a long title would set the
    // narrowest width the window can take.
    layout->addWidget(period_, 0, Qt::AlignLeft);
    layout->addWidget(tabs_);
    layout->addWidget(loading_);
    layout->addWidget(loadError_);
    layout->addWidget(pages_, 1);

    connect(&stock_, &StockViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    // The page follows the chosen segment through tab().
    connect(tabs_, &SegmentedSelector::valueChosen, this, [this] { pages_->setCurrentIndex(tab()); });
    connect(onlyMoving_, &QCheckBox::toggled, this,
            [this](bool on) { guarded(this, [&] { stock_.toggleOnlyWithMovement(on); }); });
    connect(period_, &QPushButton::clicked, this, [this] { guarded(this, [this] { choosePeriod(); }); });
    // A click on a turnover card opens that product's batches.
    connect(turnoverList_, &QListView::clicked, this,
            [this](const QModelIndex& index) { guarded(this, [&] { openBatches(index.row()); }); });
    // The first refresh draws the page before any load, with the loading label showing.
    refresh();
}

int StockReportView::tab() const {
    const QString value = tabs_->value();
    // Any other value, including an empty one, means the turnover tab.
    return value == expiringTab ? 1 : value == problemsTab ? 2 : 0;
}

void StockReportView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window coming back from the task bar shows the page as it was left: only the page being
    // opened reads the figures again (a write reloads them through the view model meanwhile).
    if (event->spontaneous()) return;
    // After the first frame, so the page is on screen before the figures are asked for.
    QTimer::singleShot(0, this, [this] { guarded(this, [this] { stock_.load(); }); });
}

void StockReportView::refresh() {
    // Any costing method other than FIFO is shown as weighted average.
    header_->setSubtitle(QStringLiteral("Себестоимость: ") + (stock_.costingMethod() == CostingMethod::fifo
                                                                  ? QStringLiteral("ФИФО (первым пришёл — первым ушёл)")
                                                                  : QStringLiteral("Средневзвешенная")));
    period_->setText(QString::fromStdString(localDateText(stock_.start())) + QStringLiteral(" — ") +
                     QString::fromStdString(localDateText(stock_.end())));
    // A non-empty error text is what marks a failed load.
    const bool failed = !stock_.loadError().empty();
    // Also before the first load is asked for: the page's first frame is drawn before it.
    loading_->setVisible((stock_.loading() || !stock_.loaded()) && !failed);
    loadError_->setVisible(failed);
    if (failed)
        loadError_->setText(QStringLiteral("Не удалось загрузить остатки: ") +
                            QString::fromStdString(stock_.loadError()));
    // Only figures just read may be called empty: not while they load, nor when they failed to.
    const bool current = stock_.loaded() && !stock_.loading() && !failed;
    {
        // Blocked, so setting the box does not fire toggled and call toggleOnlyWithMovement again.
        const QSignalBlocker quiet(onlyMoving_);
        onlyMoving_->setChecked(stock_.onlyWithMovement());
    }
    // The box and the values line stay hidden until a first load has finished.
    onlyMoving_->setVisible(stock_.loaded());

    values_->setText(QStringLiteral("Стоимость склада: было ") + moneyText(stock_.openingValue()) +
                     QStringLiteral(", стало ") + moneyText(stock_.closingValue()));
    values_->setVisible(stock_.loaded());
    const int rows = stock_.turnoverCount();
    // Turnover cards are read from the view model one row at a time as the view asks; a
    // default-built CardLook is returned unless the lambda inside guarded assigns it.
    turnover_->reset(rows, [this](int row) {
        CardLook look;
        guarded(this, [&] { look = turnoverCard(stock_.turnoverRow(row)); });
        return look;
    });
    turnoverEmpty_->setVisible(rows == 0 && current);
    turnoverList_->setVisible(rows > 0);

    const auto batches = stock_.expiring();
    const Instant now = AppClock().now();
    // batches and now are captured by value, so every card is measured against the same list and
    // the same moment fixed at this refresh: a batch expiring at 10:00, refreshed at 9:00, still
    // shows as not expired at 11:00 until the next refresh.
    expiring_->reset(static_cast<int>(batches->size()),
                     [batches, now](int row) { return expiringCard(batches->at(static_cast<std::size_t>(row)), now); });
    expiringEmpty_->setVisible(batches->empty() && current);
    expiringList_->setVisible(!batches->empty());

    // The problems tab gets the same flag, so it shows its empty state only for fresh figures.
    problems_->rebuild(current);
    refreshTabs(current);
}

void StockReportView::refreshTabs(bool current) {
    // Counts that are still being read are not shown as counts.
    auto* expiring = tabs_->findChild<QPushButton*>(expiringTab + QStringLiteral("Segment"));
    expiring->setText(current ? QStringLiteral("Сроки годности (") +
                                    wholeNumber(static_cast<long long>(stock_.expiring()->size())) + QLatin1Char(')')
                              : QStringLiteral("Сроки годности"));
    auto* problems = tabs_->findChild<QPushButton*>(problemsTab + QStringLiteral("Segment"));
    // The full discrepancy count is used, not just the cards shown, plus every issue.
    const std::size_t count = stock_.discrepancyCount() + stock_.issues()->size();
    const bool warn = current && stock_.hasProblems();
    problems->setText(warn
                          ? QStringLiteral("Проблемы (") + wholeNumber(static_cast<long long>(count)) + QLatin1Char(')')
                          : QStringLiteral("Проблемы"));
    // Without problems the segment's warning icon is cleared.
    problems->setIcon(warn ? AppIcons::icon(AppIcons::Kind::warning, AppTheme::error()) : QIcon());
}

void StockReportView::choosePeriod() {
    // The picker starts on the current period's local dates; when accepted, each chosen date is
    // turned back into a local Instant for setPeriod.
    openDialog(this, new PeriodPickerDialog(localDate(stock_.start()), localDate(stock_.end()), this),
               [this](PeriodPickerDialog& dialog) {
                   const QDate first = dialog.first();
                   const QDate last = dialog.last();
                   stock_.setPeriod(localInstant(first.year(), first.month(), first.day()),
                                    localInstant(last.year(), last.month(), last.day()));
               });
}

void StockReportView::openBatches(int row) {
    // Rows outside the view model's current count are ignored.
    if (row < 0 || row >= stock_.turnoverCount()) return;
    // The row is copied before the dialog opens, so its id, name and unit do not depend on the
    // view model's rows afterwards.
    const TurnoverRow product = stock_.turnoverRow(row);
    openDialog(this,
               new BatchesDialog(stock_, product.id(), QString::fromStdString(product.name()), product.unit(), this));
}

}  // namespace kavro
