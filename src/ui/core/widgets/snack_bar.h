#pragma once

#include <QFrame>

class QLabel;
class QTimer;

namespace kavro {

// The short message strip at the bottom of a window; a new message replaces the shown one at once.
class SnackBar : public QFrame {
    Q_OBJECT
public:
    enum class Kind { normal, error };

    // The snack bar of the window that holds the context widget, made on first use.
    static SnackBar& of(QWidget* context);
    // The same, or none while that window has shown no message yet.
    static SnackBar* existing(QWidget* context);

    void showMessage(const QString& text, Kind kind);
    // Takes the shown message off screen at once.
    void dismiss();
    QString text() const;
    Kind kind() const { return kind_; }

    static constexpr int displayMilliseconds = 4000;
    // A window's integer property: how far above its bottom edge the bar stands, so that a
    // dialog's buttons stay usable while a refusal is shown.
    static constexpr const char* bottomInsetProperty = "snackBarBottomInset";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SnackBar(QWidget* window);
    void place();

    QLabel* label_;
    QTimer* timer_;
    Kind kind_ = Kind::normal;
};

}  // namespace kavro
