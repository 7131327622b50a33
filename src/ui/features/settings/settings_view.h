#pragma once

#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "data/services/printing/printer_record.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kavro {

class AdminViewModel;
class KavroRepository;
class PrintingService;
class ReportEmailCard;
class ServiceRegistry;
class SessionViewModel;

// The page "Настройки": the shop's requisites, the receipt printer, the report e-mail schedule and
// the data tasks (database path, customers switch, backups, restore, audit log, store, costing).
// Its fields are filled once, as soon as the settings have been read; later reloads refresh only
// what they show. Until then nothing can be saved: a save would write blanks over the shop's data.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 860;

    explicit SettingsView(ServiceRegistry& registry, QWidget* parent = nullptr);

    // Reads the printers afresh; nothing while a reading runs.
    void loadPrinters();

private:
    QWidget* requisitesCard();
    QWidget* printerCard();
    QWidget* dataCard();
    void fillFields();
    void refresh();
    void showPrinters();
    void saveRequisites();
    void savePrinterSettings();
    void copyPath();
    void setCustomersEnabled(bool on);
    void createBackup();
    void openRestore();
    void openAuditLog();
    void openStores();
    void openCosting();

    ServiceRegistry& registry_;
    AdminViewModel& admin_;
    KavroRepository& repository_;
    // Holds the customers switch, which decides whether the rail offers "Покупатели".
    SessionViewModel& session_;
    PrintingService& printing_;

    QLabel* loading_;
    bool filled_ = false;
    QPushButton* saveRequisites_ = nullptr;
    QPushButton* savePrinter_ = nullptr;
    std::vector<std::pair<std::string, QLineEdit*>> requisites_;
    QLineEdit* width_;
    QCheckBox* directPrint_;
    QComboBox* printer_;
    QToolButton* reloadPrinters_;
    std::string printerUrl_;
    // The user picked a printer before the settings arrived: theirs stands.
    bool printerChosen_ = false;
    std::vector<PrinterRecord> printers_;
    bool printersLoading_ = false;
    ReportEmailCard* email_;
    QLabel* databasePath_;
    QCheckBox* customers_;
    QLabel* lastBackup_;
    QPushButton* store_;
    QPushButton* costing_;
};

}  // namespace kavro
