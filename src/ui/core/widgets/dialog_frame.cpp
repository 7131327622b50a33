#include "ui/core/widgets/dialog_frame.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/core/widgets/dialog_body.h"
#include "ui/core/widgets/dialog_typing.h"
#include "ui/core/widgets/discard_question.h"
#include "ui/core/widgets/field_starts.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/heading_label.h"
#include "ui/core/widgets/snack_bar.h"
#include "ui/core/widgets/user_edits.h"

namespace kavro {

namespace {

// What the window system takes around a dialog: its borders and its title bar.
constexpr int kDecorationWidth = 16;
constexpr int kDecorationHeight = 48;
// How far a dialog keeps inside the main window at each side.
constexpr int kWindowInset = 16;
// Below this a window leaves no room worth the name; its dialogs are then sized by the screen.
constexpr QSize kLeastRoom(360, 320);

// The main window a dialog belongs to, over however many dialogs it was opened from.
const QWidget* mainWindowOf(const QWidget* widget) {
    const QWidget* window = widget != nullptr ? widget->window() : nullptr;
    while (window != nullptr && qobject_cast<const QDialog*>(window) != nullptr && window->parentWidget() != nullptr) {
        window = window->parentWidget()->window();
    }
    return window;
}

}  // namespace

DialogFrame::DialogFrame(QDialog& dialog, int width, Body body, int height)
    : QObject(&dialog),
      dialog_(dialog),
      width_(width),
      height_(height),
      layout_(new QVBoxLayout(&dialog)),
      head_(new QVBoxLayout),
      body_(new QVBoxLayout),
      foot_(new QVBoxLayout),
      discard_(new DiscardQuestion(dialog)) {
    setObjectName(QStringLiteral("dialogFrame"));
    layout_->setContentsMargins(margin, margin, margin, bottomMargin);
    layout_->setSpacing(12);
    head_->setSpacing(8);
    foot_->setSpacing(8);
    body_->setSpacing(8);
    layout_->addLayout(head_);
    if (body == Body::scrolling) {
        scroll_ = new DialogBody;
        body_->setContentsMargins(0, 0, 0, 0);
        scroll_->widget()->setLayout(body_);
        scroll_->widget()->installEventFilter(this);
        layout_->addWidget(scroll_, 1);
    } else {
        layout_->addLayout(body_, 1);
    }
    layout_->addLayout(foot_);
    dialog.installEventFilter(this);
    // Enter presses the main button in every dialog, not only in those that remember to ask.
    DialogTyping::install(dialog, nullptr, nullptr);
}

DialogFrame* DialogFrame::of(const QWidget& dialog) {
    return dialog.findChild<DialogFrame*>(QStringLiteral("dialogFrame"), Qt::FindDirectChildrenOnly);
}

QSize DialogFrame::room(const QWidget* parent) {
    const QWidget* window = mainWindowOf(parent);
    QScreen* screen = window != nullptr ? window->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    QSize room = screen->availableGeometry().size() - QSize(kDecorationWidth, kDecorationHeight);
    if (window != nullptr && window->isVisible()) {
        const QSize inside = (window->size() - QSize(2 * kWindowInset, 2 * kWindowInset)).expandedTo(kLeastRoom);
        room = room.boundedTo(inside);
    }
    return room;
}

QLabel* DialogFrame::setTitle(const QString& title) {
    auto* heading = new HeadingLabel(title, 1.3);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setWordWrap(true);
    head_->insertWidget(0, heading);
    return heading;
}

void DialogFrame::setButtons(QLayout* row) { layout_->addLayout(row); }

void DialogFrame::setTallestForm(std::function<void(bool tallest)> layOut) { tallestForm_ = std::move(layOut); }

void DialogFrame::setAsksBeforeClosing(bool asks) { discard_->setAsks(asks); }

void DialogFrame::setHoldsChanges(std::function<bool()> holds) { discard_->setHoldsChanges(std::move(holds)); }

void DialogFrame::notAChange(QWidget& field) { DiscardQuestion::notAChange(field); }

int DialogFrame::wantedHeight(int width) const {
    if (scroll_) {
        scroll_->planWidth(width - layout_->contentsMargins().left() - layout_->contentsMargins().right());
        // A scroll area tells no layout that its content grew: the dialog's layout would answer
        // with the body's height of before.
        scroll_->updateGeometry();
    }
    layout_->invalidate();
    return layout_->hasHeightForWidth() ? layout_->totalHeightForWidth(width) : layout_->totalSizeHint().height();
}

void DialogFrame::fit() {
    const QSize room = DialogFrame::room(dialog_.parentWidget());
    const QSize least = dialog_.minimumSizeHint();
    const int width = std::max(std::min(width_, room.width()), least.width());
    int wanted = height_ > 0 ? height_ : wantedHeight(width);
    if (tallestForm_ && height_ == 0) {
        tallestForm_(true);
        wanted = std::max(wanted, wantedHeight(width));
        tallestForm_(false);
        // Measured with the present form again, for the layout's next answer.
        wantedHeight(width);
    }
    dialog_.resize(width, std::max(std::min(wanted, room.height()), least.height()));
}

bool DialogFrame::showsRefusal() const {
    const SnackBar* bar = SnackBar::existing(&dialog_);
    return bar != nullptr && bar->isVisible() && bar->kind() != SnackBar::Kind::normal;
}

void DialogFrame::watchEdits() {
    unwatchEdits();
    // Only what the user does: a field the dialog fills in itself after a refusal (a figure the
    // refusal brought into view) leaves the refusal standing.
    edits_ = onUserEdits(dialog_, this, [this](QWidget&) {
        guarded(&dialog_, [this] {
            if (showsRefusal()) clearMessage(&dialog_);
        });
    });
}

void DialogFrame::unwatchEdits() {
    for (const QMetaObject::Connection& edit : edits_) disconnect(edit);
    edits_.clear();
}

void DialogFrame::grow() {
    growQueued_ = false;
    if (!dialog_.isVisible() || height_ > 0) return;
    int wanted = wantedHeight(dialog_.width());
    // A confirmation that stands in the dialog's spare room widened the bottom margin for itself;
    // the dialog grows for its content only, as high as it opens with that content, and the
    // confirmation then stands over the title for its few seconds. A refusal makes room
    // for itself.
    if (const SnackBar* bar = SnackBar::existing(&dialog_);
        bar != nullptr && bar->isVisible() && bar->kind() == SnackBar::Kind::normal) {
        wanted -= layout_->contentsMargins().bottom() - bottomMargin;
    }
    const QSize room = DialogFrame::room(dialog_.parentWidget());
    const int height = std::min(wanted, room.height());
    if (height <= dialog_.height()) return;
    dialog_.resize(dialog_.width(), height);
    // Grown downwards past the foot of the screen, it moves up.
    if (QScreen* screen = dialog_.screen()) {
        const QRect free = screen->availableGeometry();
        const QRect frame = dialog_.frameGeometry();
        if (frame.bottom() > free.bottom())
            dialog_.move(dialog_.x(), std::max(free.top(), dialog_.y() - (frame.bottom() - free.bottom())));
    }
}

void DialogFrame::queueGrow() {
    if (growQueued_) return;
    growQueued_ = true;
    QTimer::singleShot(0, this, [this] { grow(); });
}

bool DialogFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &dialog_ && event->type() == QEvent::Show && !event->spontaneous()) {
        // Before the dialog's own show, which centres it at the size it has then.
        fit();
        // The fields are all made by now, with the values the dialog gave them.
        discard_->watch();
        FieldStarts::install(dialog_);
    } else if (watched == &dialog_ && event->type() == QEvent::ChildPolished) {
        if (auto* bar = qobject_cast<SnackBar*>(static_cast<QChildEvent*>(event)->child()))
            bar->installEventFilter(this);
    } else if (auto* bar = qobject_cast<SnackBar*>(watched); bar != nullptr && event->type() == QEvent::Show) {
        if (bar->kind() != SnackBar::Kind::normal) watchEdits();
    } else if (bar != nullptr && event->type() == QEvent::Hide) {
        unwatchEdits();
        // A message going gives the dialog back the size it had before it; content that came
        // meanwhile (the rows of an operation just recorded) then makes the dialog grow.
        if (dialog_.isVisible()) queueGrow();
    } else if (event->type() == QEvent::LayoutRequest && dialog_.isVisible() &&
               ((scroll_ && watched == scroll_->widget()) || (watched == &dialog_ && showsRefusal()))) {
        // The body's content grew, or a refusal appeared under the buttons: the dialog makes room
        // before its list is squeezed.
        queueGrow();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kavro
