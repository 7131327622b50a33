/*
 * Builds the notice band with a read-only line and, in the shell only, a default-PIN line with a
 * change button. refresh() sets each line's visibility from the session's write refusal and
 * default-PIN state, and hides the band when neither line stands in it. Both session signals
 * re-run refresh() under guarded(). placePinLine() moves the PIN line between the band and a top
 * bar, switching between the wrapping sentence and the short text with the sentence as tooltip.
 */
#include "ui/core/widgets/shop_notice.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

namespace {

// A line of the band: the icon beside the column of its text, level with a single line of it.
QFrame* noticeLine(const QString& objectName, AppIcons::Kind icon, const QColor& colour, Qt::Alignment iconPlace,
                   QVBoxLayout*& text) {
    // The frame is returned without a parent for the caller to add to a layout; its text column
    // comes back through `text`.
    auto* line = new QFrame;
    line->setObjectName(objectName);
    AppTheme::setRole(*line, "notice");
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    auto* mark = new QLabel;
    mark->setPixmap(AppIcons::icon(icon, colour).pixmap(22, 22));
    // Top alignment suits the wrapping read-only text; the one-line PIN text is centred.
    row->addWidget(mark, 0, iconPlace);
    text = new QVBoxLayout;
    text->setSpacing(2);
    row->addLayout(text, 1);
    return line;
}

// A path has no blanks to wrap at: it may also break after each of its slashes, or a long one
// would widen the window.
QString breakablePaths(QString text) { return text.replace(QLatin1Char('/'), QStringLiteral("/\u200B")); }

const QString kPinSentence = QStringLiteral("Вы вошли по PIN первого входа: он виден всем на экране входа.");
const QString kPinInBar = QStringLiteral("PIN первого входа виден всем");

}  // namespace

ShopNotice::ShopNotice(SessionViewModel& session, Place place, QWidget& parent)
    : QWidget(&parent), session_(session), readOnlyText_(textLabel({}, QStringLiteral("readOnlyText"))) {
    setObjectName(QStringLiteral("shopNotice"));
    auto* layout = new QVBoxLayout(this);
    // Kept so that placePinLine() can put the PIN line back into the band.
    band_ = layout;
    layout->setContentsMargins(16, 12, 16, 4);
    layout->setSpacing(8);

    QVBoxLayout* readOnlyColumn = nullptr;
    readOnly_ = noticeLine(QStringLiteral("readOnlyNotice"), AppIcons::Kind::lock, AppTheme::warning(), Qt::AlignTop,
                           readOnlyColumn);
    readOnlyColumn->addWidget(
        textLabel(QStringLiteral("База открыта только для чтения"), QStringLiteral("readOnlyTitle"), 1.0, true));
    readOnlyText_->setWordWrap(true);
    readOnlyColumn->addWidget(readOnlyText_);
    layout->addWidget(readOnly_);

    // At login no PIN line is made, so defaultPin_ stays nullptr, which placePinLine() and
    // refresh() both check.
    if (place == Place::shell) {
        QVBoxLayout* pinColumn = nullptr;
        defaultPin_ = noticeLine(QStringLiteral("defaultPinNotice"), AppIcons::Kind::shield,
                                 AppTheme::onSurfaceVariant(), Qt::AlignVCenter, pinColumn);
        pinText_ = textLabel(kPinSentence, QStringLiteral("defaultPinText"));
        pinText_->setWordWrap(true);
        pinColumn->addWidget(pinText_, 0, Qt::AlignVCenter);
        auto* change = new QPushButton(QStringLiteral("Сменить PIN"));
        change->setObjectName(QStringLiteral("changePinButton"));
        change->setAutoDefault(false);
        // The button goes into the line's own row, after the text column.
        qobject_cast<QHBoxLayout*>(defaultPin_->layout())->addWidget(change, 0, Qt::AlignVCenter);
        layout->addWidget(defaultPin_);
        connect(change, &QPushButton::clicked, this, &ShopNotice::changePinAsked);
        connect(&session_, &SessionViewModel::defaultPinChanged, this,
                [this] { guarded(this, [this] { refresh(); }); });
    }
    connect(&session_, &SessionViewModel::writeRefusalChanged, this, [this] { guarded(this, [this] { refresh(); }); });
    // Sets the first state before any session signal arrives.
    refresh();
}

void ShopNotice::placePinLine(QBoxLayout* bar) {
    // Does nothing at login, or when the line already stands where asked: a bar while in the bar,
    // nullptr while in the band.
    if (defaultPin_ == nullptr || (bar != nullptr) == pinInBar_) return;
    pinInBar_ = bar != nullptr;
    if (pinInBar_) {
        // Inserted before the bar's last item, which stays last.
        bar->insertWidget(bar->count() - 1, defaultPin_);
        defaultPin_->layout()->setContentsMargins(12, 2, 2, 2);
        pinText_->setWordWrap(false);
        // Never wider than the bar leaves it: the window's width is the shell's to choose.
        pinText_->setMinimumWidth(1);
        pinText_->setText(kPinInBar);
        pinText_->setToolTip(kPinSentence);
    } else {
        // Moves the line back to the band's end, below the read-only line.
        band_->addWidget(defaultPin_);
        defaultPin_->layout()->setContentsMargins(16, 10, 16, 10);
        pinText_->setWordWrap(true);
        pinText_->setMinimumWidth(0);
        pinText_->setText(kPinSentence);
        pinText_->setToolTip({});
    }
    // The band's own visibility depends on pinInBar_, so it is worked out again.
    refresh();
}

void ShopNotice::refresh() {
    const std::string& refusal = session_.writeRefusal();
    // For example, "/var/db" becomes "/<zero-width space>var/<zero-width space>db", which gives
    // the label a break point after each slash.
    readOnlyText_->setText(breakablePaths(QString::fromStdString(refusal)));
    readOnly_->setVisible(!refusal.empty());
    // A PIN cannot be changed in a file that takes no writes: the notice above says why.
    const bool pin = defaultPin_ != nullptr && session_.usesDefaultPin() && refusal.empty();
    if (defaultPin_ != nullptr) defaultPin_->setVisible(pin);
    // With the PIN line in the bar and no refusal, the band hides while the line stays shown in
    // the bar.
    setVisible(!refusal.empty() || (pin && !pinInBar_));
}

}  // namespace kavro
