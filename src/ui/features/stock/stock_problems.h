#pragma once

#include <QWidget>

class QVBoxLayout;

namespace kavro {

class StockDiscrepancy;
class StockViewModel;

// The problems tab of the stock page: the products whose card stock differs from their journal or
// from their open batches, each with the reconciliation question saying what it will write, and
// the integrity issues found by the upgrade, each resolvable, duplicate barcodes with the list of
// the products sharing them.
class StockProblems : public QWidget {
    Q_OBJECT
public:
    explicit StockProblems(StockViewModel& stock, QWidget* parent = nullptr);

    // `current`: the check was just made, so that no problem found may be said; otherwise nothing is.
    void rebuild(bool current);

private:
    void addDiscrepancies();
    void addIssues();
    void askReconcile(const StockDiscrepancy& discrepancy);

    StockViewModel& stock_;
    QVBoxLayout* column_;
    // What the cards were last built from: the same lists are not built again.
    const void* builtDiscrepancies_ = nullptr;
    const void* builtIssues_ = nullptr;
    bool builtCurrent_ = false;
};

}  // namespace kavro
