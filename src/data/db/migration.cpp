/*
 * Gives a statement-list migration its content fingerprint and its run, and computes the shortened
 * SHA-1 hex digest that every migration's fingerprint is built from.
 */
#include "data/db/migration.h"

#include <stdexcept>

#include <openssl/evp.h>

#include "core/text/trim.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

SqlMigration::SqlMigration(int version, std::string name, std::vector<std::string> statements)
    : version_(version), name_(std::move(name)), statements_(std::move(statements)) {}

// Statements are joined untrimmed with ";\n", so a change of whitespace or order alters the
// fingerprint even where up() would run the same SQL.
std::string SqlMigration::fingerprint() const {
    std::string joined;
    for (std::size_t i = 0; i < statements_.size(); ++i) {
        if (i > 0) joined += ";\n";
        joined += statements_[i];
    }
    return fingerprintOf(joined);
}

void SqlMigration::up(SqliteConnection& db) const {
    for (const auto& statement : statements_) {
        const std::string sql = trim(statement);
        if (!sql.empty()) db.exec(sql);
    }
}

std::string fingerprintOf(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha1(), nullptr) != 1) {
        throw std::runtime_error("SHA-1 failed");
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    // SHA-1 gives 20 bytes, but the loop stops once 16 characters are out, that is after the first
    // 8 bytes at two hex digits each.
    for (unsigned int i = 0; i < size && out.size() < 16; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xf];
    }
    return out;
}

}  // namespace kavro
