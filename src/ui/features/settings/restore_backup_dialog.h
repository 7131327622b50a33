#pragma once

#include <QDialog>
#include <QString>
#include <string>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kavro {

class AdminViewModel;

// "Восстановление из резервной копии": one of the listed backups, chosen and confirmed by typing
// the word ВОССТАНОВИТЬ, replaces the database.
class RestoreBackupDialog : public QDialog {
    Q_OBJECT
public:
    RestoreBackupDialog(AdminViewModel& admin, QWidget* parent = nullptr);

    // What the page shows once the dialog closed after a restore.
    const QString& message() const { return message_; }

private:
    void showBackups();
    void showChoice();
    void restore();

    AdminViewModel& admin_;
    QVBoxLayout* list_;
    QButtonGroup* group_;
    QWidget* listBox_;
    QWidget* empty_;
    QLineEdit* confirmation_;
    QWidget* confirmationBox_;
    QPushButton* restoreButton_;
    std::string chosen_;
    QString message_;
};

}  // namespace kavro
