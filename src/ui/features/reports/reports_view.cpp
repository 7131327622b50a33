/*
 * Shows the reports page: a header whose actions depend on the employee's rights, a busy bar and
 * loading label, and a scrolled column of cards. Every change of ReportsViewModel or of the
 * session runs refresh, which builds a new column (metrics, control card, top products, ABC, slow
 * movers, sales history) and swaps it in, carrying over the scroll position and focus. The sales
 * list model belongs to the page and is refilled on each rebuild, while its view and delegate are
 * rebuilt with the content. Actions open dialogs through openDialog and hand their result to
 * services; e-mail delivery answers asynchronously.
 */
#include "ui/features/reports/reports_view.h"

#include <QFrame>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "data/services/delivery/report_delivery_service.h"
#include "data/services/printing/receipt_service.h"
#include "data/services/printing/report_document_service.h"
#include "domain/models/employee.h"
#include "ui/core/formatters/formatters.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/column_scroll_area.h"
#include "ui/core/widgets/dialog_opener.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/metric_grid.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/period_picker_dialog.h"
#include "ui/core/widgets/round_badge.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/core/widgets/titled_card.h"
#include "ui/features/reports/control_card.h"
#include "ui/features/reports/report_sections_dialog.h"
#include "ui/features/reports/return_sale_dialog.h"
#include "ui/features/reports/sale_tile_delegate.h"
#include "ui/features/reports/sales_history_model.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

namespace {

// Header action button with its icon drawn in the theme's primary colour and an object name for
// lookup.
QPushButton* action(const QString& text, const char* name, AppIcons::Kind icon) {
    auto* button = new QPushButton(AppIcons::icon(icon, AppTheme::primary()), text);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Classes A and B get their own colours; any other value, C included, shares the third.
QColor classColour(const std::string& abcClass) {
    if (abcClass == "A") return QColor(0x2E, 0x7D, 0x32);
    if (abcClass == "B") return QColor(0xEF, 0x6C, 0x00);
    return QColor(0x75, 0x75, 0x75);
}

// Lists every top product in the summary's order, with the revenue emphasised.
QWidget* topProductsCard(const ReportSummary& summary) {
    auto* card = new TitledCard(QStringLiteral("Продажи по товарам"));
    card->setObjectName(QStringLiteral("topProductsCard"));
    for (const TopProduct& product : summary.topProducts()) {
        auto* row = new ListRow(nullptr, QString::fromStdString(product.name()),
                                quantityWithUnit(product.quantity(), product.unit()), money(product.revenue()));
        row->emphasiseValue();
        card->body()->addWidget(row);
    }
    return card;
}

// A note with the number of goods in each class comes first, then at most listedAbcRows rows from
// the view model's order.
QWidget* abcCard(const ReportsViewModel& reports, bool costs) {
    const std::vector<AbcRow>& rows = reports.abc();
    auto* card = new TitledCard(QStringLiteral("ABC-анализ"));
    card->setObjectName(QStringLiteral("abcCard"));
    // Counts of goods, not quantities of them.
    const auto count = [&reports](const char* abcClass) {
        return countText(static_cast<long long>(reports.abcCount(abcClass)), "товар", "товара", "товаров");
    };
    card->addNote(QStringLiteral("A — товары, дающие первые 80 % выручки (") + count("A") +
                  QStringLiteral("), B — следующие 15 % (") + count("B") + QStringLiteral("), C — остальные (") +
                  count("C") + QStringLiteral(")"));
    for (std::size_t i = 0; i < std::min(rows.size(), ReportsViewModel::listedAbcRows); ++i) {
        const AbcRow& row = rows[i];
        QColor back = classColour(row.abcClass());
        // The badge text uses the class colour at full strength and its background the same colour
        // made translucent.
        back.setAlpha(38);
        auto* badge = new RoundBadge(QString::fromStdString(row.abcClass()), classColour(row.abcClass()), back);
        QString subtitle = percentText(row.share(), 1) + QStringLiteral(" выручки");
        if (costs) {
            const double revenue = row.revenueMoney().toDouble();
            // Margin is profit over revenue in percent: revenue 2000 and profit 500 give 25, shown
            // without decimals; zero revenue gives 0 rather than a division by zero.
            const double margin = revenue == 0 ? 0 : row.profitMoney().toDouble() / revenue * 100;
            subtitle += QStringLiteral(" · маржа ") + percentText(margin, 0);
        }
        card->body()->addWidget(
            new ListRow(badge, QString::fromStdString(row.name()), subtitle, moneyText(row.revenueMoney())));
    }
    return card;
}

// `count` is the total number of slow movers and may exceed the rows listed, which are capped by
// listedSlowMovers; the note uses the total and the dead stock value.
QWidget* slowMoversCard(const std::vector<SlowMover>& movers, std::size_t count, Money deadStock) {
    auto* card = new TitledCard(QStringLiteral("Не продаётся"));
    card->setObjectName(QStringLiteral("slowMoversCard"));
    const auto many = static_cast<long long>(count);
    card->addNote(countText(many, "товар", "товара", "товаров") + QLatin1Char(' ') +
                  pluralWord(many, "лежит", "лежат", "лежат") + QStringLiteral(" без продаж за 60 дней, в них ") +
                  moneyText(deadStock));
    for (std::size_t i = 0; i < std::min(movers.size(), ReportsViewModel::listedSlowMovers); ++i) {
        const SlowMover& mover = movers[i];
        // A product with no recorded sale gets its own subtitle instead of a date.
        const QString subtitle = mover.lastSold() ? QStringLiteral("последняя продажа ") + dateText(*mover.lastSold())
                                                  : QStringLiteral("ни разу не продавался");
        card->body()->addWidget(new ListRow(nullptr, QString::fromStdString(mover.name()), subtitle,
                                            quantityWithUnit(mover.stock(), mover.unit()) + QStringLiteral(" · ") +
                                                moneyText(mover.stockValueMoney())));
    }
    return card;
}

}  // namespace

ReportsView::ReportsView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      reports_(registry.get<ReportsViewModel>()),
      session_(registry.get<SessionViewModel>()),
      admin_(registry.get<AdminViewModel>()),
      delivery_(registry.get<ReportDeliveryService>()),
      documents_(registry.get<ReportDocumentService>()),
      receipts_(registry.get<ReceiptService>()),
      progress_(new QProgressBar),
      loading_(loadingLabel(QStringLiteral("reportsLoading"))),
      scroll_(new ColumnScrollArea(new QWidget)),
      sales_(new SalesHistoryModel(this)) {
    setObjectName(QStringLiteral("reportsView"));
    QList<QWidget*> actions;
    QPushButton* period = action(QStringLiteral("Период"), "periodButton", AppIcons::Kind::calendar);
    connect(period, &QPushButton::clicked, this, [this] { guarded(this, [this] { pickPeriod(); }); });
    actions << period;
    // The send and print buttons exist only when the employee has the right at construction; a
    // later session change only triggers refresh and does not add or remove them.
    if (can(EmployeePermissions::sendReports)) {
        QPushButton* send = action(QStringLiteral("Отправить"), "sendButton", AppIcons::Kind::send);
        connect(send, &QPushButton::clicked, this,
                [this] { guarded(this, [this] { chooseSections(QStringLiteral("Что отправить по почте"), true); }); });
        QPushButton* print = action(QStringLiteral("Печать"), "printButton", AppIcons::Kind::printer);
        connect(print, &QPushButton::clicked, this,
                [this] { guarded(this, [this] { chooseSections(QStringLiteral("Что напечатать"), false); }); });
        actions << send << print;
    }
    QPushButton* csv = action(QStringLiteral("Экспорт CSV"), "exportButton", AppIcons::Kind::download);
    connect(csv, &QPushButton::clicked, this, [this] { guarded(this, [this] { exportCsv(); }); });
    actions << csv;
    header_ = new PageHeader(QStringLiteral("Отчёты"), QString(), actions);

    progress_->setObjectName(QStringLiteral("reportsProgress"));
    // A zero range makes the bar an indeterminate busy indicator.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(240);
    scroll_->setObjectName(QStringLiteral("reportsScroll"));
    scroll_->setFocusPolicy(Qt::NoFocus);
    // The page holds the focus while its content is rebuilt.
    setFocusPolicy(Qt::ClickFocus);
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        // restoreScroll_ is saved by refresh; the new content grows in steps, so the position is
        // applied once the range reaches it. With 900 saved, maxima of 400 and then 1200 restore
        // at 1200 and reset the target to 0.
        if (restoreScroll_ > 0 && maximum >= restoreScroll_) {
            scroll_->verticalScrollBar()->setValue(restoreScroll_);
            restoreScroll_ = 0;
        }
    });

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 0);
    page->setSpacing(16);
    page->addWidget(header_);
    page->addWidget(progress_, 0, Qt::AlignCenter);
    page->addWidget(loading_, 0, Qt::AlignCenter);
    page->addWidget(scroll_, 1);

    // Data and session changes rebuild the content, a loading change only updates the indicators,
    // and a load failure is reported only while the page is visible.
    connect(&reports_, &ReportsViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    connect(&reports_, &ReportsViewModel::loadingChanged, this, [this] { showLoading(); });
    connect(&reports_, &ReportsViewModel::loadFailed, this, [this](const std::exception_ptr& error) {
        if (isVisible()) showError(this, error);
    });
    connect(&session_, &SessionViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    refresh();
}

// Without a logged-in employee every right is refused.
bool ReportsView::can(std::string_view right) const { return session_.employee() && session_.employee()->can(right); }

void ReportsView::showLoading() {
    // A new period is told at once; its figures follow.
    header_->setSubtitle(dateText(reports_.start()) + QStringLiteral(" — ") + dateText(reports_.end()));
    // The busy bar shows only while there is no summary at all; during a reload of an existing
    // summary only the loading label appears.
    progress_->setVisible(!reports_.summary());
    loading_->setVisible(reports_.loading());
}

void ReportsView::refresh() {
    showLoading();
    const ReportSummary* summary = reports_.summary();
    scroll_->setVisible(summary != nullptr);
    // With no summary the scroll area is hidden and its old content left as it was.
    if (!summary) return;
    const bool costs = can(EmployeePermissions::viewCosts);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(16);

    // A new grid is made on every refresh; the old one goes with the old content, and cards_
    // always points at the visible grid.
    cards_ = new MetricGrid({twoColumnsFrom, fourColumnsFrom, 2.45, 3.0});
    QList<MetricGrid::Figure> figures{{QStringLiteral("Выручка"), money(summary->revenue()), AppIcons::Kind::barChart}};
    // Profit appears only with the cost right, so the grid has four figures or three.
    if (costs) figures.append({QStringLiteral("Прибыль"), money(summary->profit()), AppIcons::Kind::savings});
    figures.append({QStringLiteral("Продаж"), wholeNumber(summary->receiptCount()), AppIcons::Kind::receipt});
    figures.append({QStringLiteral("Средний чек"), money(summary->avgCheck()), AppIcons::Kind::coins});
    cards_->setFigures(figures);
    // Fitted to the current width at once; resizeEvent refits it afterwards.
    cards_->fitPageWidth(width());
    column->addWidget(cards_);

    if (reports_.control()) column->addWidget(new ControlCard(*reports_.control(), costs));
    if (!summary->topProducts().empty()) column->addWidget(topProductsCard(*summary));
    if (!reports_.abc().empty()) column->addWidget(abcCard(reports_, costs));
    if (!reports_.slowMovers().empty())
        column->addWidget(slowMoversCard(reports_.slowMovers(), reports_.slowMoverCount(), reports_.deadStockValue()));
    column->addWidget(salesHistory(costs));
    column->addStretch(1);

    // The old content goes with its rows; the model of the sales list stays with the page. The
    // reader keeps the place and the focus they had (after a return, say): the new content is
    // scrolled back there once it has its height, and a focus inside the old content moves to
    // the page first, so that it does not wander out to the shell while the old one goes.
    // The window's own focus child: while a dialog over the page is active the application's
    // focus is in the dialog, and the page's place is what comes back when it closes.
    QWidget* focused = window()->focusWidget();
    const bool focusInside = focused != nullptr && scroll_->isAncestorOf(focused);
    if (focusInside) setFocus();
    // Read before the content is replaced; the rangeChanged handler applies it when the new
    // content is tall enough.
    restoreScroll_ = scroll_->verticalScrollBar()->value();
    scroll_->replaceContent(content);
    if (focusInside) {
        // The focus goes to the new sales list, found by object name, if the focus was inside the
        // old content.
        if (auto* list = content->findChild<QListView*>(QStringLiteral("salesList"))) list->setFocus();
    }
}

QWidget* ReportsView::salesHistory(bool costs) {
    auto* card = new TitledCard(QStringLiteral("История продаж"));
    card->setObjectName(QStringLiteral("salesHistoryCard"));
    // saleCount is the period's total and sales() the loaded part: 350 against 200 sets `more`,
    // and 150 are reported hidden.
    const bool more = reports_.saleCount() > reports_.sales().size();
    // The shared model is refilled before the empty check, so a period without sales also clears
    // it.
    sales_->setSales(reports_.sales(), costs, can(EmployeePermissions::returns));
    if (reports_.saleCount() == 0) {
        card->addEmptyText(QStringLiteral("Продаж за период нет.\nДругой период выберите кнопкой «Период»."));
        return card;
    }
    QString line = countText(static_cast<long long>(reports_.saleCount()), "продажа", "продажи", "продаж") +
                   QStringLiteral(" на ") + moneyText(reports_.salesTotal());
    if (more) line += QStringLiteral(" · ниже показаны последние 200");
    card->addNote(line)->setObjectName(QStringLiteral("salesCountLine"));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    card->body()->addWidget(divider);

    auto* list = new QListView;
    list->setObjectName(QStringLiteral("salesList"));
    list->setModel(sales_);
    auto* delegate = new SaleTileDelegate(list);
    list->setItemDelegate(delegate);
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMouseTracking(true);
    // The page scrolls, not the list: it is as high as its tiles.
    list->setFixedHeight(sales_->rowCount() * SaleTileDelegate::tileHeight + 2);
    // The delegate passes a row index into sales_, resolved to a sale only when the action runs.
    connect(delegate, &SaleTileDelegate::printRequested, this,
            [this](int row) { guarded(this, [this, row] { printReceipt(row); }); });
    connect(delegate, &SaleTileDelegate::returnRequested, this,
            [this](int row) { guarded(this, [this, row] { askReturn(row); }); });
    card->body()->addWidget(list);
    if (more) {
        const auto hidden = static_cast<long long>(reports_.saleCount() - reports_.sales().size());
        card->addNote(QStringLiteral("Ещё ") + countText(hidden, "продажа", "продажи", "продаж") + QLatin1Char(' ') +
                      pluralWord(hidden, "не показана, но входит", "не показаны, но входят", "не показаны, но входят") +
                      QStringLiteral(" в итог и в выгрузку CSV. Чтобы увидеть все, выберите период короче."))
            ->setObjectName(QStringLiteral("salesNotShown"));
    }
    return card;
}

void ReportsView::pickPeriod() {
    openDialog(this, new PeriodPickerDialog(calendarDate(reports_.start()), calendarDate(reports_.end()), this),
               [this](PeriodPickerDialog& dialog) {
                   // The new range runs from midnight of the first chosen day to midnight of the
                   // last.
                   reports_.setRange(midnightOf(dialog.first()), midnightOf(dialog.last()));
               });
}

void ReportsView::chooseSections(const QString& title, bool send) {
    openDialog(this, new ReportSectionsDialog(title, this), [this, send](ReportSectionsDialog& dialog) {
        // One sections dialog serves both actions; the flag decides whether the chosen sections go
        // to e-mail or to the printer.
        send ? sendReport(dialog.sections()) : printReport(dialog.sections());
    });
}

void ReportsView::sendReport(const ReportSectionSet& sections) {
    // The QPointer becomes null if the page is destroyed before the delivery answers.
    QPointer<ReportsView> page(this);
    delivery_.sendNow(reports_.start(), reports_.end(), sections, [page](std::exception_ptr error) {
        // The answer comes later; the page may have been left meanwhile.
        if (!page || !page->isVisible()) return;
        if (error) {
            showError(page, error);
        } else {
            showSuccess(page, QStringLiteral("Отчёт отправлен по почте"));
        }
    });
}

void ReportsView::printReport(const ReportSectionSet& sections) {
    // Without a loaded control report, printing does nothing.
    if (!reports_.control()) return;
    documents_.printReport(*reports_.control(), sections, admin_.settings());
}

void ReportsView::exportCsv() {
    // The view model writes the file and returns its path, which is shown to the user.
    const std::string path = reports_.exportCsv();
    showSuccess(this, QStringLiteral("CSV сохранён: ") + QString::fromStdString(path));
}

// The row gives the sale id, the view model its details, and those go to the receipt printer.
void ReportsView::printReceipt(int row) { receipts_.printReceipt(reports_.saleDetails(sales_->sale(row).id())); }

void ReportsView::askReturn(int row) {
    // The sale is copied and its id captured before the dialog opens, so the confirmation refers
    // to the clicked sale even if the list is refilled meanwhile.
    const Sale sale = sales_->sale(row);
    const std::int64_t saleId = sale.id();
    openDialog(this, new ReturnSaleDialog(sale, this), [this, saleId](ReturnSaleDialog&) {
        // If no employee is logged in when the dialog is confirmed, no return is made and no
        // message is shown.
        if (!session_.employee()) return;
        reports_.returnSale(saleId, session_.employee()->id());
        showSuccess(this, QStringLiteral("Возврат оформлен, остатки восстановлены"));
    });
}

void ReportsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // cards_ stays null until the first refresh that has a summary, so early resizes skip the
    // refit.
    if (cards_ != nullptr) cards_->fitPageWidth(width());
}

}  // namespace kavro
