/*
 * Builds the PIN login screen and forwards its actions to SessionViewModel: submit passes the
 * typed PIN to login. The view follows the model through three signals: it relabels the button
 * while a check runs, shows or hides the first-start hint, and clears the field on refusal. Each
 * slot runs inside guarded, and a refusal's exception is rethrown there, so it is handled like any
 * other failure. The card sits in a CenteredScrollArea capped at kCardWidth, under a ShopNotice
 * that stays outside the scrolling.
 */
#include "ui/features/auth/login_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/centered_scroll_area.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/pin_validator.h"
#include "ui/core/widgets/shop_notice.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

namespace {

constexpr int kCardWidth = 420;

QLabel* iconTile() {
    auto* tile = new QLabel;
    tile->setObjectName(QStringLiteral("loginIcon"));
    tile->setFixedSize(64, 64);
    tile->setAlignment(Qt::AlignCenter);
    // A 32-pixel icon centred in the 64-pixel tile.
    tile->setPixmap(AppIcons::icon(AppIcons::Kind::pointOfSale, AppTheme::primary()).pixmap(32, 32));
    AppTheme::setRole(*tile, "tile", QStringLiteral("container"));
    return tile;
}

}  // namespace

LoginView::LoginView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent),
      session_(registry.get<SessionViewModel>()),
      pin_(new QLineEdit),
      enter_(new QPushButton(QStringLiteral("Войти"))),
      hint_(new QLabel) {
    setObjectName(QStringLiteral("loginView"));

    auto* title = new QLabel(QStringLiteral("Kavro"));
    title->setObjectName(QStringLiteral("loginTitle"));
    QFont headline = title->font();
    // The headline is 1.8 times the inherited point size.
    headline.setPointSizeF(headline.pointSizeF() * 1.8);
    headline.setBold(true);
    title->setFont(headline);

    auto* prompt = new QLabel(QStringLiteral("Войдите по PIN сотрудника"));
    prompt->setObjectName(QStringLiteral("loginPrompt"));
    prompt->setProperty("muted", true);

    auto* pinLabel = new QLabel(QStringLiteral("PIN"));
    pinLabel->setBuddy(pin_);
    pin_->setObjectName(QStringLiteral("pinField"));
    PinValidator::install(*pin_);
    pin_->setAlignment(Qt::AlignCenter);
    // The lock icon sits inside the field, at its leading edge.
    pin_->addAction(AppIcons::icon(AppIcons::Kind::lock, AppTheme::onSurfaceVariant()), QLineEdit::LeadingPosition);
    QFont pinFont = pin_->font();
    pinFont.setPointSizeF(pinFont.pointSizeF() * 1.6);
    pinFont.setBold(true);
    // Six pixels between the digits, so the centred PIN reads as separate characters.
    pinFont.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    pin_->setFont(pinFont);

    auto* enter = enter_;
    enter->setIcon(AppIcons::icon(AppIcons::Kind::login, AppTheme::onPrimary()));
    enter->setObjectName(QStringLiteral("loginButton"));
    enter->setProperty("filled", true);
    // Kept from becoming a default button; Return in the field is handled by returnPressed below.
    enter->setAutoDefault(false);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("loginCard"));
    card->setProperty("card", true);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(32, 32, 32, 32);
    cardLayout->setSpacing(12);
    cardLayout->addWidget(iconTile(), 0, Qt::AlignHCenter);
    cardLayout->addWidget(title, 0, Qt::AlignHCenter);
    cardLayout->addWidget(prompt, 0, Qt::AlignHCenter);
    cardLayout->addSpacing(8);
    cardLayout->addWidget(pinLabel);
    cardLayout->addWidget(pin_);
    cardLayout->addWidget(enter);

    // Advertising the shipped PIN is only useful, and only safe, while it still opens an account.
    hint_->setObjectName(QStringLiteral("pinHint"));
    hint_->setProperty("muted", true);
    QFont small = hint_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    hint_->setFont(small);
    cardLayout->addWidget(hint_, 0, Qt::AlignHCenter);
    // Sets the hint's first text and visibility before any pinHintChanged arrives.
    showHint();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Above the card that scrolls, so that it stays in sight in a low window.
    layout->addWidget(new ShopNotice(session_, ShopNotice::Place::login, *this));
    // Stretch factor 1 gives the scroll area all the height left under the notice.
    layout->addWidget(new CenteredScrollArea(card, kCardWidth), 1);

    // Both the button and Return in the field lead to submit.
    connect(enter, &QPushButton::clicked, this, [this] { guarded(this, [this] { submit(); }); });
    connect(pin_, &QLineEdit::returnPressed, this, [this] { guarded(this, [this] { submit(); }); });
    // The button stays enabled while the PIN is checked; a second press meanwhile does nothing.
    connect(&session_, &SessionViewModel::checkingChanged, this, [this] {
        guarded(this, [this] {
            // The label follows the model's checking state and reads "Войти" again once the check
            // ends.
            enter_->setText(session_.checking() ? QStringLiteral("Проверяем PIN…") : QStringLiteral("Войти"));
        });
    });
    connect(&session_, &SessionViewModel::pinHintChanged, this, [this] { guarded(this, [this] { showHint(); }); });
    connect(&session_, &SessionViewModel::loginRefused, this, [this](const std::exception_ptr& error) {
        // The field is emptied and refocused before the rethrow, since nothing after it runs.
        guarded(this, [this, &error] {
            pin_->clear();
            pin_->setFocus();
            std::rethrow_exception(error);
        });
    });
}

void LoginView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus goes to the PIN field on every show, not only the first.
    pin_->setFocus();
}

void LoginView::showHint() {
    const std::optional<std::string>& hint = session_.pinHint();
    // With no hint, the text is emptied as well as hidden, so an old PIN never stays in the label.
    hint_->setText(hint ? QStringLiteral("Первый вход: PIN ") + QString::fromStdString(*hint) : QString());
    hint_->setVisible(hint.has_value());
}

// The PIN goes to the model as typed; judging it and signalling a refusal are the model's job.
void LoginView::submit() { session_.login(pin_->text().toStdString()); }

}  // namespace kavro
