#include "ui/features/pos/scan_burst.h"

#include <QKeyEvent>

namespace kavro {

std::optional<QString> ScanBurst::keyPressed(const QKeyEvent& key, const QString& fieldText) {
    const unsigned long at = key.timestamp();
    const bool soon = started_ && at >= lastAt_ && at - lastAt_ <= longestGapMs;
    started_ = true;
    lastAt_ = at;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
        const bool scanned = soon && code_.size() >= shortestCode;
        const QString code = code_;
        code_.clear();
        if (scanned) return code;
        return std::nullopt;
    }
    const QString text = key.text();
    // A held key repeats as fast as a scanner types, and a key without a character is no code.
    if (key.isAutoRepeat() || text.isEmpty() || !text.front().isPrint()) {
        code_.clear();
        return std::nullopt;
    }
    if (!soon || code_.isEmpty()) {
        code_.clear();
        textBefore_ = fieldText;
    }
    code_ += text;
    return std::nullopt;
}

void ScanBurst::reset() {
    code_.clear();
    started_ = false;
}

}  // namespace kavro
