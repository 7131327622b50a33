#include "ui/view_models/integrity_check_aside.h"

#include <exception>
#include <optional>

namespace kavro {

IntegrityCheckAside::IntegrityCheckAside(DatabaseService& database, std::function<void(const std::string&)> found,
                                         QObject* parent)
    : QObject(parent), database_(database) {
    // The file about to be replaced is closed first; the check of it means nothing after.
    replacingListener_ = database_.onReplacingFile([this] { stop(); });
    const int file = database_.replacedFile();
    thread_ = std::thread([this, file, found = std::move(found)] {
        std::optional<std::string> sentence;
        try {
            sentence = database_.checkIntegrity(stop_);
        } catch (const std::exception&) {
            // A file that cannot even be opened for the check is refused by the next write.
        }
        if (!sentence || stop_.stopped()) return;
        QMetaObject::invokeMethod(
            this,
            [this, file, found, checked = *sentence] {
                if (database_.replacedFile() == file) found(checked);
            },
            Qt::QueuedConnection);
    });
}

IntegrityCheckAside::~IntegrityCheckAside() {
    stop();
    database_.removeReplacingListener(replacingListener_);
}

void IntegrityCheckAside::stop() {
    stop_.stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace kavro
