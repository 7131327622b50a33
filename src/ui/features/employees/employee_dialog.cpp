/*
 * A dialog that creates or edits an employee: name, optional PIN, a role combo box, and for the
 * cashier role a grid of permission check boxes. The ticked codes live in permissions_, updated as
 * each box toggles, and showRole switches between the tile grid and the full-access card as the
 * role changes. save passes everything to AdminViewModel::saveEmployee and accepts only after it
 * returns.
 */
#include "ui/features/employees/employee_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/dialog_frame.h"
#include "ui/core/widgets/dialog_rows.h"
#include "ui/core/widgets/dialog_typing.h"
#include "ui/core/widgets/guarded.h"
#include "ui/core/widgets/heading_label.h"
#include "ui/core/widgets/pin_validator.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/view_models/admin_view_model.h"
#include "ui/view_models/permission_titles.h"

namespace kavro {

namespace {

// Tile i goes to row i / 2 and column i % 2; for example the fifth tile, index 4, lands at row 2,
// column 0.
constexpr int kTileColumns = 2;

QLabel* fieldLabel(const QString& text, QWidget* buddy) {
    auto* label = plainLabel(text);
    label->setBuddy(buddy);
    label->setProperty("muted", true);
    return label;
}

// Converts using the view's explicit length, so the text does not need a terminating null.
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// A missing employee means creation: id_ stays empty and the rights start with only the sell
// permission.
EmployeeDialog::EmployeeDialog(AdminViewModel& admin, const std::optional<Employee>& employee, QWidget* parent)
    : QDialog(parent),
      admin_(admin),
      id_(employee ? std::optional<std::int64_t>(employee->id()) : std::nullopt),
      permissions_(employee ? employee->permissions() : std::set<std::string>{std::string(EmployeePermissions::sell)}),
      name_(new QLineEdit),
      pin_(new QLineEdit),
      role_(new QComboBox) {
    setObjectName(QStringLiteral("employeeDialog"));
    // The dialog deletes itself once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = employee ? QStringLiteral("Изменить сотрудника") : QStringLiteral("Новый сотрудник");
    setWindowTitle(title);

    const QColor iconColour = AppTheme::onSurfaceVariant();
    name_->setObjectName(QStringLiteral("employeeNameField"));
    name_->addAction(AppIcons::icon(AppIcons::Kind::person, iconColour), QLineEdit::LeadingPosition);
    if (employee) name_->setText(QString::fromStdString(employee->name()));

    pin_->setObjectName(QStringLiteral("employeePinField"));
    PinValidator::install(*pin_);
    pin_->addAction(AppIcons::icon(AppIcons::Kind::dialpad, iconColour), QLineEdit::LeadingPosition);
    // When editing, the label says an empty PIN keeps the current one, which save turns into
    // nullopt.
    QLabel* pinLabel = fieldLabel(
        employee ? QStringLiteral("Новый PIN (оставьте пустым, чтобы не менять)") : QStringLiteral("PIN, 4–6 цифр"),
        pin_);
    pinLabel->setObjectName(QStringLiteral("employeePinLabel"));

    role_->setObjectName(QStringLiteral("employeeRoleField"));
    role_->addItem(QStringLiteral("Кассир"), qt(Employee::cashierRole));
    role_->addItem(QStringLiteral("Администратор"), qt(Employee::adminRole));
    // Index 1 is the administrator entry, as added just above.
    role_->setCurrentIndex(employee && employee->isAdmin() ? 1 : 0);
    auto* roleIcon = plainLabel();
    roleIcon->setPixmap(AppIcons::icon(AppIcons::Kind::shield, iconColour).pixmap(20, 20));
    auto* roleRow = new QHBoxLayout;
    roleRow->addWidget(roleIcon);
    roleRow->addWidget(role_, 1);

    // Seventeen tiles do not fit a low window: the fields and tiles scroll, the buttons stay.
    auto* frame = new DialogFrame(*this, 680);
    frame->setTitle(title)->setObjectName(QStringLiteral("employeeDialogTitle"));
    QVBoxLayout* bodyLayout = frame->body();
    bodyLayout->setSpacing(6);
    bodyLayout->addWidget(fieldLabel(QStringLiteral("Имя"), name_));
    bodyLayout->addWidget(name_);
    bodyLayout->addSpacing(6);
    bodyLayout->addWidget(pinLabel);
    bodyLayout->addWidget(pin_);
    bodyLayout->addSpacing(6);
    bodyLayout->addWidget(fieldLabel(QStringLiteral("Роль"), role_));
    bodyLayout->addLayout(roleRow);
    bodyLayout->addSpacing(10);
    // Both panels must exist before showRole runs at the end of the constructor.
    fullAccess_ = makeFullAccess();
    tiles_ = makeTiles();
    bodyLayout->addWidget(fullAccess_);
    bodyLayout->addWidget(tiles_);
    bodyLayout->addStretch(1);

    auto* cancel = new QPushButton(QStringLiteral("Отмена"));
    cancel->setObjectName(QStringLiteral("cancelEmployeeButton"));
    auto* saveButton = new QPushButton(QStringLiteral("Сохранить"));
    saveButton->setObjectName(QStringLiteral("saveEmployeeButton"));
    saveButton->setProperty("filled", true);
    frame->setButtons(actionRow({cancel, saveButton}));

    // Every role change swaps which panel is visible; the ticked rights are kept either way.
    connect(role_, &QComboBox::currentIndexChanged, this, [this] { showRole(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, [this] { guarded(this, [this] { save(); }); });
    // The name takes the focus as the dialog is shown.
    DialogTyping::install(*this, nullptr, saveButton);
    // Sets the initial visibility for the role chosen above.
    showRole();
}

QWidget* EmployeeDialog::makeFullAccess() {
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("fullAccess"));
    box->setProperty("card", true);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(new HeadingLabel(QStringLiteral("Полный доступ")));
    auto* subtitle = plainLabel(QStringLiteral("Администратору доступны все разделы и действия."));
    subtitle->setProperty("muted", true);
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);
    return box;
}

QWidget* EmployeeDialog::makeTiles() {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("permissionTiles"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new HeadingLabel(QStringLiteral("Права продавца"), 1.05));
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    int index = 0;
    // One tile per entry of PermissionTitles::all, each box starting ticked if its code is already
    // in permissions_.
    for (const PermissionTitle& entry : PermissionTitles::all) {
        const std::string code(entry.code);
        auto* tile = new QFrame;
        tile->setProperty("card", true);
        auto* tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(12, 8, 12, 8);
        tileLayout->setSpacing(2);
        auto* box = new QCheckBox(qt(entry.title));
        box->setObjectName(QStringLiteral("permission_") + qt(entry.code));
        box->setChecked(permissions_.contains(code));
        // Without the base right nobody could use the till; it is never taken away here.
        box->setEnabled(entry.code != EmployeePermissions::sell);
        // The code is captured by value, and toggling adds it to or removes it from the set, which
        // saveEmployee then receives as is.
        connect(box, &QCheckBox::toggled, this, [this, code](bool on) {
            if (on) {
                permissions_.insert(code);
            } else {
                permissions_.erase(code);
            }
        });
        tileLayout->addWidget(box);
        // Entries with an empty subtitle get only the check box.
        if (!entry.subtitle.empty()) {
            auto* subtitle = plainLabel(qt(entry.subtitle));
            subtitle->setProperty("muted", true);
            subtitle->setWordWrap(true);
            tileLayout->addWidget(subtitle);
        }
        tileLayout->addStretch(1);
        grid->addWidget(tile, index / kTileColumns, index % kTileColumns);
        ++index;
    }
    layout->addLayout(grid);
    return section;
}

void EmployeeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus is set again each time the dialog is shown.
    name_->setFocus();
}

void EmployeeDialog::showRole() {
    // The role is read from the item data, not its visible label.
    const bool admin = role_->currentData().toString() == qt(Employee::adminRole);
    fullAccess_->setVisible(admin);
    tiles_->setVisible(!admin);
}

void EmployeeDialog::save() {
    const QString pin = pin_->text();
    // An empty PIN field is sent as nullopt rather than an empty string.
    admin_.saveEmployee(id_, name_->text().toStdString(), permissions_,
                        pin.isEmpty() ? std::nullopt : std::optional<std::string>(pin.toStdString()),
                        role_->currentData().toString().toStdString());
    // accept is reached only if saveEmployee returns; if it throws, the dialog stays open with the
    // input as typed.
    accept();
}

}  // namespace kavro
