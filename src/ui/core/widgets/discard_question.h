#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QDialog;
class QWidget;

namespace kavro {

// Asks before Escape or the window's close button throws away what the user changed in a dialog:
// "Закрыть без сохранения?", with going on as the answer Enter gives. A dialog the user has not
// changed closes at once, and what the program itself put in its fields (defaults, loaded values)
// is no change. Every dialog built in a DialogFrame has it; questions and read-only dialogs switch
// it off.
class DiscardQuestion : public QObject {
    Q_OBJECT
public:
    explicit DiscardQuestion(QDialog& dialog);

    // Starts listening to the user's edits of the dialog's fields, as the dialog is first shown;
    // later calls change nothing.
    void watch();
    void setAsks(bool asks) { asks_ = asks; }
    // What the dialog holds beyond its fields (a document's lines): while `holds` answers true,
    // the dialog holds changes too.
    void setHoldsChanges(std::function<bool()> holds) { holds_ = std::move(holds); }
    // A field whose text is no part of what the dialog records (a search): typing there is no change.
    static void notAChange(QWidget& field);
    bool holdsChanges() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ask();

    QDialog& dialog_;
    bool asks_ = true;
    bool watching_ = false;
    bool edited_ = false;
    std::function<bool()> holds_;
    QPointer<QDialog> question_;
};

}  // namespace kavro
