#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kavro {

// The question asked before products are deleted for good: at most eight names, how often the
// products were sold and received, and the warning.
struct DeletionQuestion {
    QString title;
    QString text;

    static constexpr int shownNames = 8;
    static DeletionQuestion of(const QStringList& names, std::int64_t documentLines, std::int64_t saleLines);
};

}  // namespace kavro
