/*
 * Declares schema version 4, named document_lifecycle, with its fingerprint and up step defined
 * out of line.
 */
#pragma once

#include "data/db/migration.h"

namespace kavro {

// Version 4 of the schema ("document_lifecycle").
class M004DocumentLifecycle final : public Migration {
public:
    int version() const override { return 4; }
    std::string name() const override { return "document_lifecycle"; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;
};

}  // namespace kavro
