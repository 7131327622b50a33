#include "ui/features/auth/login_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/repositories/employees/employees_repository.h"
#include "data/repositories/kavro_repository.h"
#include "ui/core/registry/service_registry.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/centered_scroll_area.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/pin_validator.h"
#include "ui/view_models/session_view_model.h"

namespace kavro {

namespace {

constexpr int kCardWidth = 420;

QLabel* iconTile() {
    auto* tile = new QLabel;
    tile->setObjectName(QStringLiteral("loginIcon"));
    tile->setFixedSize(64, 64);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::icon(AppIcons::Kind::pointOfSale, AppTheme::primary()).pixmap(32, 32));
    AppTheme::setRole(*tile, "tile", QStringLiteral("container"));
    return tile;
}

}  // namespace

LoginView::LoginView(ServiceRegistry& registry, QWidget* parent)
    : QWidget(parent), session_(registry.get<SessionViewModel>()), pin_(new QLineEdit) {
    setObjectName(QStringLiteral("loginView"));

    auto* title = new QLabel(QStringLiteral("Kavro"));
    title->setObjectName(QStringLiteral("loginTitle"));
    QFont headline = title->font();
    headline.setPointSizeF(headline.pointSizeF() * 1.8);
    headline.setBold(true);
    title->setFont(headline);

    auto* prompt = new QLabel(QStringLiteral("Войдите по PIN сотрудника"));
    prompt->setObjectName(QStringLiteral("loginPrompt"));
    prompt->setProperty("muted", true);

    auto* pinLabel = new QLabel(QStringLiteral("PIN"));
    pinLabel->setBuddy(pin_);
    pin_->setObjectName(QStringLiteral("pinField"));
    pin_->setEchoMode(QLineEdit::Password);
    pin_->setAlignment(Qt::AlignCenter);
    pin_->setValidator(new PinValidator(pin_));
    pin_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    pin_->addAction(AppIcons::icon(AppIcons::Kind::lock, AppTheme::onSurfaceVariant()), QLineEdit::LeadingPosition);
    QFont pinFont = pin_->font();
    pinFont.setPointSizeF(pinFont.pointSizeF() * 1.6);
    pinFont.setBold(true);
    pinFont.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    pin_->setFont(pinFont);

    auto* enter =
        new QPushButton(AppIcons::icon(AppIcons::Kind::login, AppTheme::onPrimary()), QStringLiteral("Войти"));
    enter->setObjectName(QStringLiteral("loginButton"));
    enter->setProperty("filled", true);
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
    if (const std::optional<std::string> hint = registry.get<KavroRepository>().employees().defaultAdminPinHint()) {
        auto* hintLabel = new QLabel(QStringLiteral("Первый вход: PIN ") + QString::fromStdString(*hint));
        hintLabel->setObjectName(QStringLiteral("pinHint"));
        hintLabel->setProperty("muted", true);
        QFont small = hintLabel->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        hintLabel->setFont(small);
        cardLayout->addWidget(hintLabel, 0, Qt::AlignHCenter);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CenteredScrollArea(card, kCardWidth));

    connect(enter, &QPushButton::clicked, this, [this] { guarded(this, [this] { submit(); }); });
    connect(pin_, &QLineEdit::returnPressed, this, [this] { guarded(this, [this] { submit(); }); });
}

void LoginView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    pin_->setFocus();
}

void LoginView::submit() {
    try {
        session_.login(pin_->text().toStdString());
    } catch (...) {
        pin_->clear();
        pin_->setFocus();
        throw;
    }
}

}  // namespace kavro
