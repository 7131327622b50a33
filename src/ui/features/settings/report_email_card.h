#pragma once

#include <QList>
#include <map>
#include <string>
#include <vector>

#include "data/services/delivery/report_schedule.h"
#include "domain/models/report_section.h"
#include "ui/core/widgets/titled_card.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kavro {

class AdminViewModel;
class FlowLayout;
class ReportDeliveryService;
class ServiceRegistry;

// The settings card "Отчёты по электронной почте": the schedule of the e-mailed control report,
// its recipients and sections, the last outcome, and a sample report for yesterday.
class ReportEmailCard : public TitledCard {
    Q_OBJECT
public:
    explicit ReportEmailCard(ServiceRegistry& registry, QWidget* parent = nullptr);

    // Once, from the settings as soon as they have been read; recipients typed meanwhile stay.
    void fill(const std::map<std::string, std::string>& settings);
    // Whether the schedule may be saved and a sample sent: not before the card was filled.
    void setReady(bool ready);
    // What the stored settings say: the last sending, its error and the server chip.
    void refresh();
    // Adds the time unless it is there; refuses a seventh.
    void addTime(SendTime time);
    const std::vector<SendTime>& times() const { return times_; }

private:
    // The six keys the schedule is saved as, after the checks; a refusal throws.
    std::map<std::string, std::string> reportSettings() const;
    void saveSchedule();
    void sendTestReport();
    void pickTime();
    void showTimes();
    void showSections();

    AdminViewModel& admin_;
    ReportDeliveryService& delivery_;
    QWidget* serverChip_;
    QCheckBox* enabled_;
    QLineEdit* recipients_;
    QComboBox* frequency_;
    QPushButton* addTime_;
    QWidget* timeChips_;
    FlowLayout* timeFlow_;
    QList<QCheckBox*> sectionChips_;
    QLabel* lastSent_;
    QLabel* lastError_;
    QPushButton* save_ = nullptr;
    QPushButton* send_ = nullptr;
    bool ready_ = true;
    std::vector<SendTime> times_{{9, 0}};
    ReportSectionSet sections_;
};

}  // namespace kavro
