#pragma once

#include <QDialog>
#include <QList>

#include "domain/models/report_section.h"

class QCheckBox;
class QPushButton;

namespace kavro {

// Asks which sections of the control report to send or print; every opening starts with all
// nine chosen.
class ReportSectionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportSectionsDialog(const QString& title, QWidget* parent = nullptr);

    // The chosen sections in their fixed order.
    ReportSectionSet sections() const;

private:
    void showChoice();

    QCheckBox* all_;
    QList<QCheckBox*> boxes_;
    QPushButton* proceed_ = nullptr;
    ReportSectionSet chosen_;
};

}  // namespace kavro
