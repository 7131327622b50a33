#include <QLabel>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "core/errors/format_exception.h"
#include "ui/core/widgets/confirm_dialog.h"
#include "ui/core/widgets/heading_label.h"
#include "ui/core/widgets/list_row.h"
#include "ui/core/widgets/messages.h"
#include "ui/core/widgets/page_header.h"
#include "ui/core/widgets/round_badge.h"
#include "ui/core/widgets/text_labels.h"
#include "ui/core/widgets/titled_card.h"
#include "ui_test_support.h"

namespace kavro::test {
namespace {

// What a server's error page or a typed name may hold.
const QString kMarkup = QStringLiteral("<h1 style=\"color:red\">Ошибка</h1><a href=\"https://example.org\">ссылка</a>");

// Every label of the widget that shows the markup shows it as typed, never rendered.
void expectPlain(QWidget& widget) {
    int shown = 0;
    QList<QLabel*> labels = widget.findChildren<QLabel*>();
    if (auto* self = qobject_cast<QLabel*>(&widget)) labels.push_back(self);
    for (QLabel* label : labels) {
        if (!label->text().contains(QStringLiteral("<h1"))) continue;
        ++shown;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    EXPECT_GT(shown, 0);
}

TEST(PlainTextTest, LabelsAndMessagesShowOutsideTextAsTyped) {
    QtApplicationScope qt;
    struct Case {
        const char* widget;
        std::function<QWidget*(QWidget& window)> make;
    };
    const std::vector<Case> cases = {
        {"snack bar",
         [](QWidget& window) -> QWidget* {
             showError(&window, FormatException(kMarkup.toStdString()));
             return &window;
         }},
        {"text label", [](QWidget&) -> QWidget* { return textLabel(kMarkup, QStringLiteral("name"), 1.2, true); }},
        {"hint label", [](QWidget&) -> QWidget* { return hintLabel(kMarkup); }},
        {"heading", [](QWidget&) -> QWidget* { return new HeadingLabel(kMarkup, 1.3); }},
        {"badge", [](QWidget&) -> QWidget* { return new RoundBadge(kMarkup, Qt::black, Qt::white); }},
        {"page header", [](QWidget&) -> QWidget* { return new PageHeader(kMarkup, kMarkup, {}); }},
        {"list row", [](QWidget&) -> QWidget* { return new ListRow(nullptr, QStringLiteral("Чек"), {}, kMarkup); }},
        {"card note",
         [](QWidget&) -> QWidget* {
             auto* card = new TitledCard(kMarkup);
             card->addNote(kMarkup);
             return card;
         }},
        {"question",
         [](QWidget& window) -> QWidget* {
             return new ConfirmDialog(kMarkup, kMarkup, QStringLiteral("Да"), &window);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QWidget* made = c.make(window);
        std::unique_ptr<QWidget> owned(made->parent() == nullptr && made != &window ? made : nullptr);
        expectPlain(*made);
    }
}

}  // namespace
}  // namespace kavro::test
