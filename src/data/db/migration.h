#pragma once

#include <string>
#include <vector>

namespace kavro {

class SqliteConnection;

// One numbered step of the schema; `up` runs inside the runner's transaction and never commits.
class Migration {
public:
    virtual ~Migration() = default;
    virtual int version() const = 0;
    virtual std::string name() const = 0;
    // 16 lowercase hex digits identifying the migration's content.
    virtual std::string fingerprint() const = 0;
    virtual void up(SqliteConnection& db) const = 0;
};

// A migration made of a fixed list of statements, run trimmed and in order, empty ones skipped.
class SqlMigration : public Migration {
public:
    SqlMigration(int version, std::string name, std::vector<std::string> statements);
    int version() const override { return version_; }
    std::string name() const override { return name_; }
    std::string fingerprint() const override;
    void up(SqliteConnection& db) const override;

private:
    int version_;
    std::string name_;
    std::vector<std::string> statements_;
};

// SHA-1 of the text's bytes, lowercase hex, cut to its first 16 characters.
std::string fingerprintOf(const std::string& text);

}  // namespace kavro
