/*
 * Shows the update view model's state and passes the user's requests on to it. refresh runs once
 * at construction and again on every changed signal. It rewrites the status, notes, progress bar,
 * button states and install label, then calls fitToWidth, which shortens the label and sets the
 * minimum height; resizes also call fitToWidth. Clicking check or install sets a flag, so the end
 * of a check, or a failed install, is reported in a message only when this card started it.
 */
#include "ui/features/settings/update_card.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>

#include "data/services/update/update_manifest.h"
#include "ui/core/platform/url_opener.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/flow_layout.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/core/widgets/titled_card.h"
#include "ui/view_models/update_view_model.h"

namespace kavro {

UpdateCard::UpdateCard(UpdateViewModel& updates, UrlOpener& urls, QWidget* parent)
    : QWidget(parent),
      updates_(updates),
      urls_(urls),
      status_(plainLabel({}, this)),
      notes_(plainLabel({}, this)),
      progress_(new QProgressBar(this)),
      check_(new QPushButton(AppIcons::icon(AppIcons::Kind::refresh, AppTheme::primary()),
                             QStringLiteral("Проверить обновления"), this)),
      install_(new QPushButton(AppIcons::icon(AppIcons::Kind::download, AppTheme::onPrimary()), QString(), this)),
      buttons_(new QWidget(this)) {
    setObjectName(QStringLiteral("updateCard"));
    auto* card = new TitledCard(QStringLiteral("Обновления программы"), this);
    auto* version = plainLabel(QStringLiteral("Версия ") + QString::fromLatin1(UpdateManifest::currentVersion), card);
    version->setObjectName(QStringLiteral("updateVersionChip"));
    card->titleRow()->addWidget(version);
    status_->setObjectName(QStringLiteral("updateStatus"));
    status_->setWordWrap(true);
    notes_->setObjectName(QStringLiteral("updateNotes"));
    notes_->setWordWrap(true);
    notes_->setProperty("muted", true);
    progress_->setObjectName(QStringLiteral("updateProgress"));
    progress_->setTextVisible(false);
    check_->setObjectName(QStringLiteral("checkUpdatesButton"));
    install_->setObjectName(QStringLiteral("installUpdateButton"));
    install_->setProperty("filled", true);
    auto* site = new QPushButton(QStringLiteral("Сайт Brovant"), this);
    site->setObjectName(QStringLiteral("websiteButton"));
    site->setFlat(true);
    // With auto-default off, none of these buttons becomes the default button, so Enter does not
    // press any of them.
    for (QPushButton* button : {check_, install_, site}) button->setAutoDefault(false);

    connect(check_, &QPushButton::clicked, this, [this] {
        guarded(this, [this] {
            // The flag is set before check() is called, so a checkFinished signal sent during that
            // call still finds it.
            checkAsked_ = true;
            updates_.check();
        });
    });
    connect(install_, &QPushButton::clicked, this, [this] {
        guarded(this, [this] {
            installAsked_ = true;
            updates_.install();
        });
    });
    connect(site, &QPushButton::clicked, this, [this] { guarded(this, [this] { openWebsite(); }); });
    connect(&updates_, &UpdateViewModel::checkFinished, this, [this] { guarded(this, [this] { reportCheck(); }); });
    connect(&updates_, &UpdateViewModel::installFailed, this, [this] {
        guarded(this, [this] {
            // std::exchange reads the flag and clears it in one step. A failed install that this
            // card did not start shows nothing here, and each install it did start is reported at
            // most once.
            if (!std::exchange(installAsked_, false)) return;
            showError(this, std::runtime_error(updates_.error()));
        });
    });

    auto* flow = new FlowLayout(buttons_);
    for (QPushButton* button : {check_, install_, site}) flow->addWidget(button);
    card->body()->addWidget(status_);
    card->body()->addWidget(notes_);
    card->body()->addWidget(progress_);
    card->body()->addWidget(buttons_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);

    connect(&updates_, &UpdateViewModel::changed, this, [this] { guarded(this, [this] { refresh(); }); });
    // Shows the model's current state at once instead of waiting for the first changed signal.
    refresh();
}

void UpdateCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToWidth();
}

void UpdateCard::fitToWidth() {
    // A version may be 64 characters long: the button then shows what fits and the rest in its tooltip.
    const QFontMetrics metrics = install_->fontMetrics();
    // The full text is set back before measuring, so an earlier shortened text does not distort
    // the sizes.
    install_->setText(installText_);
    // Padding is the button's width minus its text, covering the icon and margins. Example: a size
    // hint of 220 with text 180 wide gives padding 40. A button row 150 wide then leaves room 110,
    // so the 180-wide text is shortened to fit 110.
    const int padding = install_->sizeHint().width() - metrics.horizontalAdvance(installText_);
    const int room = buttons_->contentsRect().width() - padding;
    // When room is zero or less, for instance before the layout has given the row a width, the
    // full text stays.
    if (room > 0 && metrics.horizontalAdvance(installText_) > room) {
        install_->setText(metrics.elidedText(installText_, Qt::ElideRight, room));
    }
    // The tooltip carries the full text only when the label has been shortened.
    install_->setToolTip(install_->text() == installText_ ? QString() : installText_);
    // The page's column gives a card its preferred height, which counts no wrapped line: a long
    // version or long release notes would squeeze the buttons.
    const int needed = layout()->heightForWidth(width());
    // A result of zero or less means the layout gives no height for this width, and the minimum is
    // left as it is. The minimum is set only when the value differs from the current one.
    if (needed > 0 && needed != minimumHeight()) setMinimumHeight(needed);
}

void UpdateCard::reportCheck() {
    // Ends any check this card did not start without a message, and clears the flag for the next
    // check.
    if (!std::exchange(checkAsked_, false)) return;
    if (!updates_.error().empty()) {
        showError(this, std::runtime_error(updates_.error()));
    } else if (updates_.info() && UpdateManifest::isNewer(updates_.info()->latestVersion)) {
        showSuccess(this, QString::fromStdString(updates_.statusText()));
    } else {
        showSuccess(this, QStringLiteral("Установлена актуальная версия"));
    }
}

void UpdateCard::openWebsite() {
    // The address comes from the update server or the settings: only an https page goes to the
    // system, which would open a file or run a handler for any other scheme.
    const std::string address = updates_.websiteUrl();
    // Because of the short-circuit, openUrl is never called for an address that is not https. A
    // failed openUrl shows the same error.
    if (!isHttpsAddress(address) || !urls_.openUrl(address)) {
        showError(this, std::runtime_error("Не удалось открыть сайт Brovant"));
    }
}

void UpdateCard::refresh() {
    status_->setText(QString::fromStdString(updates_.statusText()));
    const auto& info = updates_.info();
    // newer is false when there is no info, so the notes below stay empty and hidden.
    const bool newer = info && UpdateManifest::isNewer(info->latestVersion);
    notes_->setText(newer ? QString::fromStdString(info->releaseNotes) : QString());
    notes_->setVisible(newer && !info->releaseNotes.empty());
    progress_->setVisible(updates_.installing());
    // Indeterminate until the first bytes tell how far the download is.
    progress_->setRange(0, updates_.progress() > 0 ? 1000 : 0);
    progress_->setValue(static_cast<int>(updates_.progress() * 1000));
    // Check stays disabled while a check or an install is running.
    check_->setEnabled(!updates_.checking() && !updates_.installing());
    install_->setVisible(updates_.canInstall());
    install_->setEnabled(!updates_.installing());
    // Without info, installText_ keeps the text from the last info it had.
    if (info) installText_ = QStringLiteral("Обновить до ") + QString::fromStdString(info->latestVersion);
    fitToWidth();
}

}  // namespace kavro
