#pragma once

#include <QString>
#include <optional>

class QKeyEvent;

namespace kavro {

// Tells a barcode scanner's keys from a hand's in one field. A scanner types its code and the
// Enter after it a few milliseconds apart, which no hand does for a code's length; the keys'
// times are the window system's own.
class ScanBurst {
public:
    // The longest gap between two keys of one scan, and the shortest code taken for one: a hand
    // may strike two keys that fast, not eight in a row.
    static constexpr unsigned long longestGapMs = 50;
    static constexpr int shortestCode = 8;

    // Told each key pressed in the field before the field takes it, with the field's text then.
    // For the Enter that ends a scan: the code scanned; the field's text before the scan began
    // is then `textBefore()`.
    std::optional<QString> keyPressed(const QKeyEvent& key, const QString& fieldText);
    const QString& textBefore() const { return textBefore_; }
    // Forgets the keys so far: the field's text was set anew.
    void reset();

private:
    QString code_;
    QString textBefore_;
    unsigned long lastAt_ = 0;
    bool started_ = false;
};

}  // namespace kavro
