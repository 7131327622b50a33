#include "ui/core/widgets/snack_bar.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "ui/core/theme/app_theme.h"

namespace kavro {

namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;

}  // namespace

SnackBar& SnackBar::of(QWidget* context) {
    if (SnackBar* bar = existing(context)) return *bar;
    return *new SnackBar(context->window());
}

SnackBar* SnackBar::existing(QWidget* context) {
    return context->window()->findChild<SnackBar*>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
}

SnackBar::SnackBar(QWidget* window)
    : QFrame(window), label_(new QLabel(this)), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("snackBar"));
    label_->setObjectName(QStringLiteral("snackBarText"));
    label_->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(label_);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    hide();
}

void SnackBar::showMessage(const QString& text, Kind kind) {
    kind_ = kind;
    const QColor background = kind == Kind::error ? AppTheme::error() : AppTheme::inverseSurface();
    const QColor foreground = kind == Kind::error ? AppTheme::onError() : AppTheme::onInverseSurface();
    setStyleSheet(QStringLiteral("QFrame#snackBar { background: %1; border-radius: 4px; }"
                                 "QLabel#snackBarText { color: %2; }")
                      .arg(background.name(), foreground.name()));
    hide();
    label_->setText(text);
    show();
    raise();
    place();
    timer_->start(displayMilliseconds);
}

void SnackBar::dismiss() {
    timer_->stop();
    hide();
}

QString SnackBar::text() const { return label_->text(); }

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && isVisible()) {
        if (event->type() == QEvent::Resize) place();
        // A page put into the window after the message (the next home page) must not cover it.
        if (event->type() == QEvent::ChildAdded) raise();
    }
    return QFrame::eventFilter(watched, event);
}

void SnackBar::place() {
    const QWidget* window = parentWidget();
    const int width = std::min(kMaxWidth, window->width() - 2 * kMargin);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    const int inset = window->property(bottomInsetProperty).toInt();
    setGeometry((window->width() - width) / 2, window->height() - height - kMargin - inset, width, height);
}

}  // namespace kavro
