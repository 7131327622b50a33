/*
 * Builds the failure screen from an exception pointer and the start-up progress at the moment of
 * failure. explainedErrorText supplies the main message, and detailsOf the technical text: the
 * exception's type name, the step and, once known, the database file. Both strings are kept for
 * errorText() and details() and shown in selectable plain-text labels inside a CenteredScrollArea
 * limited to kMaxWidth. The details stay hidden until the toggle is checked.
 */
#include "ui/startup_failure.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>

#include "data/db/sqlite_error_text.h"
#include "ui/core/theme/app_icons.h"
#include "ui/core/theme/app_theme.h"
#include "ui/core/widgets/centered_scroll_area.h"

namespace kavro {

namespace {

// The column's width limit, handed to CenteredScrollArea.
constexpr int kMaxWidth = 620;

// C++ exceptions carry no stack trace; the details name the exception's type and the step instead.
QString typeNameOf(const std::exception_ptr& error) {
    // Rethrowing is how the held exception's type is reached; an empty pointer is never rethrown,
    // so type stays null and the result is "?".
    const std::type_info* type = nullptr;
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // typeid on the caught reference gives the dynamic type, such as a class derived from
        // std::exception.
        type = &typeid(e);
    } catch (...) {
        // For anything not derived from std::exception, the ABI call names the type of the
        // exception now being handled.
        type = abi::__cxa_current_exception_type();
    }
    if (type == nullptr) return QStringLiteral("?");
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence the free deleter. A non-zero status or a
    // null result falls back to the raw mangled name.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                          &std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type->name());
}

QString detailsOf(const std::exception_ptr& error, const StartupProgress& progress) {
    // For example "std::runtime_error", a newline, then "Шаг запуска: KavroApp".
    QString details = typeNameOf(error) + QStringLiteral("\nШаг запуска: ") + QString::fromStdString(progress.step);
    // databasePath stays empty until a step has set it, and the line is then left out.
    if (!progress.databasePath.empty()) {
        details += QStringLiteral("\nФайл базы данных: ") + QString::fromStdString(progress.databasePath);
    }
    return details;
}

QLabel* selectableLabel(const QString& text, const QString& name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Plain text keeps exception messages and paths from being read as markup; selection lets the
    // user copy them.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

}  // namespace

StartupFailure::StartupFailure(const std::exception_ptr& error, const StartupProgress& progress, QWidget* parent)
    : QWidget(parent),
      errorText_(QString::fromStdString(explainedErrorText(error))),
      details_(detailsOf(error, progress)) {
    setObjectName(QStringLiteral("startupFailure"));
    AppTheme::apply(*this);
    // Only a top-level window keeps this size; inside a layout, the layout decides.
    resize(800, 600);

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("failureIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setMinimumHeight(80);
    icon->setPixmap(AppIcons::icon(AppIcons::Kind::error, AppTheme::error()).pixmap(72, 72));

    auto* heading = new QLabel(QStringLiteral("Не удалось открыть базу «Kavro»"));
    heading->setObjectName(QStringLiteral("failureHeading"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    heading->setFont(bold);

    QLabel* text = selectableLabel(errorText_, QStringLiteral("failureText"));
    QLabel* details = selectableLabel(details_, QStringLiteral("failureDetails"));
    details->setProperty("muted", true);
    details->setVisible(false);

    auto* toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("failureDetailsToggle"));
    toggle->setText(QStringLiteral("Технические подробности"));
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setAutoRaise(true);
    // The connection has details as its context, so it ends with that label; the arrow follows the
    // toggle's state.
    connect(toggle, &QToolButton::toggled, details, [toggle, details](bool open) {
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        details->setVisible(open);
    });

    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(16);
    columnLayout->addWidget(icon);
    columnLayout->addWidget(heading);
    columnLayout->addWidget(text);
    columnLayout->addWidget(toggle, 0, Qt::AlignLeft);
    columnLayout->addWidget(details);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CenteredScrollArea(column, kMaxWidth));
}

}  // namespace kavro
