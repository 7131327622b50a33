#pragma once

#include <exception>

#include <QWidget>

namespace kavro {

// The window shown in place of the whole application when start-up failed: the heading, the
// error's full text unchanged and, folded away, the technical details. It offers no way on.
class StartupFailure : public QWidget {
    Q_OBJECT
public:
    // `step` names the start-up step that failed; it goes into the technical details.
    StartupFailure(const std::exception_ptr& error, const QString& step, QWidget* parent = nullptr);

    QString errorText() const { return errorText_; }
    QString details() const { return details_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* column_;
    QString errorText_;
    QString details_;
};

}  // namespace kavro
