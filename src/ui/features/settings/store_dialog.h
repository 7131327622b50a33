#pragma once

#include <QDialog>
#include <cstdint>
#include <optional>

class QLineEdit;

namespace kavro {

class KavroRepository;

// One store's name and address; for a new store without an id.
class StoreDialog : public QDialog {
    Q_OBJECT
public:
    StoreDialog(KavroRepository& repository, std::optional<std::int64_t> id, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void save();

    KavroRepository& repository_;
    std::optional<std::int64_t> id_;
    QLineEdit* name_;
    QLineEdit* address_;
};

}  // namespace kavro
