#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

class QVBoxLayout;

namespace kavro {

class AdminViewModel;
class KavroRepository;

// "Торговые точки": the shop's active stores, the one this computer works for, and the ways to
// add, edit and see the warehouses of each. Read from the repository at every rebuild.
class StoresDialog : public QDialog {
    Q_OBJECT
public:
    StoresDialog(KavroRepository& repository, AdminViewModel& admin, QWidget* parent = nullptr);

    void showStores();

private:
    void makeCurrent(std::int64_t id);
    void openStore(std::optional<std::int64_t> id);
    void openWarehouses(std::int64_t id, const QString& name);

    KavroRepository& repository_;
    AdminViewModel& admin_;
    QVBoxLayout* cards_;
};

}  // namespace kavro
