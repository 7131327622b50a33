/*
 * Checks where openDialog puts the keyboard focus when it shows a dialog over a page. The form
 * ahead of its line edits holds a push button, a check box and a read-only field, and the dialog
 * must open with the focus in the first field that accepts typing. A dialog that already chose its
 * focus before it was opened must keep that choice. The fixture shows and activates the page
 * first, and each test rejects its dialog and settles before the next one opens.
 */
#include "ui/core/widgets/dialog_opener.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui_test_support.h"

namespace kavro::test {
namespace {

// A page and the dialogs it opens: buttons and a check box before the fields, as forms have them.
class DialogOpenerTest : public ::testing::Test {
protected:
    DialogOpenerTest() {
        page_.resize(600, 400);
        page_.show();
        QApplication::setActiveWindow(&page_);
        settle();
    }

    // Builds the form parented to the page but not shown. With firstFieldHidden true, hiddenField
    // is hidden and nameField is the first typeable field; otherwise hiddenField is.
    QDialog* form(bool firstFieldHidden) {
        auto* dialog = new QDialog(&page_);
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(new QPushButton("Сгенерировать"));
        layout->addWidget(new QCheckBox("Активен"));
        auto* readOnly = new QLineEdit("5 шт");
        readOnly->setReadOnly(true);
        layout->addWidget(readOnly);
        auto* hidden = new QLineEdit;
        hidden->setObjectName("hiddenField");
        hidden->setVisible(!firstFieldHidden);
        layout->addWidget(hidden);
        auto* name = new QLineEdit;
        name->setObjectName("nameField");
        layout->addWidget(name);
        auto* kind = new QComboBox;
        kind->setObjectName("kindField");
        layout->addWidget(kind);
        return dialog;
    }

    QtApplicationScope qt_;
    QWidget page_;
};

TEST_F(DialogOpenerTest, ADialogOpensWithTheFocusInItsFirstFieldThatCanBeTyped) {
    QDialog* dialog = openDialog(&page_, form(true));
    settle();
    ASSERT_NE(dialog->focusWidget(), nullptr);
    EXPECT_EQ(dialog->focusWidget()->objectName(), "nameField") << "past buttons, read-only and hidden fields";
    dialog->reject();
    settle();

    dialog = openDialog(&page_, form(false));
    settle();
    EXPECT_EQ(dialog->focusWidget()->objectName(), "hiddenField");
    dialog->reject();
    settle();
}

TEST_F(DialogOpenerTest, ADialogThatChoseItsFirstStopKeepsIt) {
    QDialog* made = form(true);
    made->findChild<QComboBox*>("kindField")->setFocus();
    QDialog* dialog = openDialog(&page_, made);
    settle();
    EXPECT_EQ(dialog->focusWidget()->objectName(), "kindField");
    dialog->reject();
    settle();
}

}  // namespace
}  // namespace kavro::test
