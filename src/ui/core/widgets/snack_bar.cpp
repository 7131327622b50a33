#include "ui/core/widgets/snack_bar.h"

#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/text_labels.h"

namespace kavro {

namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;
// The property that marks where a page's messages stand.
constexpr const char* kStandingArea = "snackBarArea";
// Narrower than this, an area leaves no room for a message; it stands at the window's foot.
constexpr int kLeastAreaWidth = 240;
// Above and below the text.
constexpr int kPadding = 12;

}  // namespace

void SnackBar::standOver(QWidget& area, int preference) { area.setProperty(kStandingArea, preference); }

int SnackBar::oneLineHeight(const QWidget& within) {
    const QFontMetrics metrics(within.font());
    return std::max(metrics.height(), metrics.lineSpacing()) + 2 * kPadding;
}

SnackBar& SnackBar::of(QWidget* context) {
    if (SnackBar* bar = existing(context)) return *bar;
    return *new SnackBar(context->window());
}

SnackBar* SnackBar::existing(QWidget* context) {
    return context->window()->findChild<SnackBar*>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
}

SnackBar::SnackBar(QWidget* window)
    : QFrame(window),
      label_(plainLabel({}, this)),
      action_(new QPushButton(this)),
      close_(new QToolButton(this)),
      timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("snackBar"));
    label_->setObjectName(QStringLiteral("snackBarText"));
    label_->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, kPadding, 16, kPadding);
    layout->addWidget(label_, 1);
    action_->setObjectName(QStringLiteral("snackBarAction"));
    action_->setFlat(true);
    action_->hide();
    layout->addWidget(action_);
    close_->setObjectName(QStringLiteral("snackBarClose"));
    close_->setAutoRaise(true);
    close_->setToolTip(QStringLiteral("Закрыть"));
    close_->setIcon(AppIcons::icon(AppIcons::Kind::close, AppTheme::onInverseSurface()));
    close_->hide();
    layout->addWidget(close_);
    connect(action_, &QPushButton::clicked, this, [this] {
        const std::function<void()> action = onAction_;
        // A notice acted on is done with.
        if (showingLasting_) dropLasting();
        dismiss();
        if (action) action();
    });
    connect(close_, &QToolButton::clicked, this, [this] { dropLasting(); });
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &SnackBar::dismiss);
    window->installEventFilter(this);
    hide();
}

void SnackBar::showMessage(const QString& text, Kind kind) { showMessage(text, kind, QString(), nullptr); }

void SnackBar::showMessage(const QString& text, Kind kind, const QString& actionText, std::function<void()> action) {
    present(text, kind, actionText, std::move(action), false);
}

void SnackBar::showLasting(QWidget* owner, const QString& text, const QString& actionText,
                           std::function<void()> action) {
    if (lasting_ && lasting_->owner) lasting_->owner->removeEventFilter(this);
    lasting_ = Lasting{owner, text, actionText, std::move(action)};
    owner->installEventFilter(this);
    connect(owner, &QObject::destroyed, this, [this, owner] {
        if (lasting_ && (lasting_->owner == nullptr || lasting_->owner == owner)) dropLasting();
    });
    present(text, Kind::normal, actionText, lasting_->action, true);
}

void SnackBar::present(const QString& text, Kind kind, const QString& actionText, std::function<void()> action,
                       bool lasting) {
    kind_ = kind;
    showingLasting_ = lasting;
    onAction_ = std::move(action);
    action_->setText(actionText);
    action_->setVisible(onAction_ != nullptr);
    close_->setVisible(lasting);
    AppTheme::setRole(*this, "error", kind == Kind::error);
    if (dialogLayout() != nullptr && !isVisible()) dialogSize_ = parentWidget()->size();
    hide();
    makeRoom(0);
    label_->setText(text);
    show();
    raise();
    place();
    timer_->stop();
    if (!lasting && (dialogLayout() == nullptr || kind == Kind::normal)) timer_->start(displayMilliseconds);
}

void SnackBar::dismiss() {
    // A lasting notice stays while its owner is shown, and comes back once a message over it goes.
    if (lasting_ && lasting_->owner && lasting_->owner->isVisible()) {
        if (!showingLasting_) present(lasting_->text, Kind::normal, lasting_->actionText, lasting_->action, true);
        return;
    }
    lasting_.reset();
    hideNow();
}

void SnackBar::dropLasting() {
    lasting_.reset();
    if (showingLasting_) hideNow();
}

void SnackBar::hideNow() {
    timer_->stop();
    showingLasting_ = false;
    const bool wasShown = isVisible();
    hide();
    makeRoom(0);
    // A dialog that grew for a refusal goes back to its own size.
    if (wasShown && dialogLayout() != nullptr && dialogSize_.isValid()) {
        QWidget* dialog = parentWidget();
        dialog->layout()->activate();
        if (dialog->size() != dialogSize_) dialog->resize(dialogSize_.expandedTo(dialog->minimumSize()));
    }
}

QString SnackBar::text() const { return label_->text(); }

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    // A notice's owner taken off screen (not the window minimised) takes its notice along.
    if (lasting_ && watched == lasting_->owner && event->type() == QEvent::Hide && !event->spontaneous()) {
        watched->removeEventFilter(this);
        dropLasting();
        return QFrame::eventFilter(watched, event);
    }
    if (watched == parentWidget() && isVisible()) {
        if (event->type() == QEvent::Resize) place();
        // A page put into the window after the message (the next home page) must not cover it.
        if (event->type() == QEvent::ChildAdded) raise();
    }
    return QFrame::eventFilter(watched, event);
}

QLayout* SnackBar::dialogLayout() const {
    return qobject_cast<QDialog*>(parentWidget()) != nullptr ? parentWidget()->layout() : nullptr;
}

void SnackBar::makeRoom(int barHeight) {
    QLayout* layout = dialogLayout();
    if (layout == nullptr) return;
    QMargins margins = layout->contentsMargins();
    if (ownBottomMargin_ < 0) ownBottomMargin_ = margins.bottom();
    const int bottom = barHeight > 0 ? ownBottomMargin_ + barHeight + kMargin : ownBottomMargin_;
    if (margins.bottom() == bottom) return;
    margins.setBottom(bottom);
    // A dialog at its smallest grows by the bar's height; a larger one gives up some free space.
    layout->setContentsMargins(margins);
}

bool SnackBar::dialogHasRoom(int barHeight) const {
    const QLayout* layout = dialogLayout();
    const QWidget* dialog = parentWidget();
    const int bottom = ownBottomMargin_ >= 0 ? ownBottomMargin_ : layout->contentsMargins().bottom();
    const QMargins margins = layout->contentsMargins();
    // The content's least height at this width, with the dialog's own bottom margin.
    int content = layout->totalMinimumSize().height();
    if (layout->hasHeightForWidth()) content = std::max(content, layout->totalHeightForWidth(dialog->width()));
    content += bottom - margins.bottom();
    return content + barHeight + kMargin <= dialog->height();
}

std::optional<QRect> SnackBar::overHead(QSize bar) const {
    const DialogFrame* frame = DialogFrame::of(*parentWidget());
    if (frame == nullptr) return std::nullopt;
    const QLayout* layout = dialogLayout();
    const int head = layout->indexOf(frame->head());
    if (head < 0 || head + 1 >= layout->count()) return std::nullopt;
    // From near the dialog's top edge to the first row of its body, which the bar must not reach.
    const int top = kMargin / 2;
    const int body = layout->itemAt(head + 1)->geometry().top();
    if (body - top < bar.height()) return std::nullopt;
    return QRect(QPoint((parentWidget()->width() - bar.width()) / 2, top), bar);
}

void SnackBar::place() {
    const QWidget* window = parentWidget();
    const int width = std::min(kMaxWidth, window->width() - 2 * kMargin);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    if (QLayout* layout = dialogLayout()) {
        if (kind_ == Kind::normal && !dialogHasRoom(height)) {
            // No room to spare below the content, whose last rows (an operation just recorded, the
            // change) the bar would cover: over the head, the title, for its few seconds.
            makeRoom(0);
            layout->activate();
            if (const std::optional<QRect> over = overHead(QSize(width, height))) {
                setGeometry(*over);
                return;
            }
        }
        makeRoom(height);
        setGeometry((window->width() - width) / 2, window->height() - height - ownBottomMargin_, width, height);
        return;
    }
    if (const QWidget* area = standingArea()) {
        const QRect over(area->mapTo(window, QPoint(0, 0)), area->size());
        const int inside = std::min(kMaxWidth, over.width() - 2 * kMargin);
        const int high = heightForWidth(inside) > 0 ? heightForWidth(inside) : height;
        setGeometry(over.x() + (over.width() - inside) / 2, over.bottom() + 1 - high - kMargin, inside, high);
        return;
    }
    setGeometry((window->width() - width) / 2, window->height() - height - kMargin, width, height);
}

QWidget* SnackBar::standingArea() const {
    QWidget* window = parentWidget();
    QWidget* chosen = nullptr;
    for (QWidget* area : window->findChildren<QWidget*>()) {
        const QVariant preference = area->property(kStandingArea);
        if (preference.isValid() && area->window() == window && area->isVisibleTo(window) &&
            area->width() >= kLeastAreaWidth &&
            (chosen == nullptr || preference.toInt() > chosen->property(kStandingArea).toInt())) {
            chosen = area;
        }
    }
    return chosen;
}

}  // namespace kavro
