/*
 * Brings the documents table to schema version 4. It adds numbering, dating, authorship, posting,
 * cancellation and parent-link columns, marks earlier finished documents as posted, and creates a
 * numbering counter table with two lookup indexes. The columns are added before the UPDATE because
 * that statement writes posted_at and document_date.
 */
#include "data/db/migrations/m004_document_lifecycle.h"

#include "data/db/schema_utils.h"
#include "data/db/sqlite_connection.h"

namespace kavro {

// The fixed tag string is the only input to fingerprintOf here, so the tag must stay as it is.
std::string M004DocumentLifecycle::fingerprint() const {
    return fingerprintOf("m004:documents.number+document_date+author+posted+cancelled+parent");
}

void M004DocumentLifecycle::up(SqliteConnection& db) const {
    addColumnIfMissing(db, "documents", "number", "TEXT NOT NULL DEFAULT ''");
    addColumnIfMissing(db, "documents", "external_number", "TEXT NOT NULL DEFAULT ''");
    addColumnIfMissing(db, "documents", "document_date", "TEXT");
    addColumnIfMissing(db, "documents", "author_id", "INTEGER REFERENCES employees(id) ON DELETE SET NULL");
    addColumnIfMissing(db, "documents", "posted_at", "TEXT");
    addColumnIfMissing(db, "documents", "cancelled_at", "TEXT");
    addColumnIfMissing(db, "documents", "cancelled_by", "INTEGER REFERENCES employees(id) ON DELETE SET NULL");
    addColumnIfMissing(db, "documents", "cancel_reason", "TEXT NOT NULL DEFAULT ''");
    addColumnIfMissing(db, "documents", "parent_document_id", "INTEGER REFERENCES documents(id)");

    // Every older document counts as posted on the day it was made.
    db.exec(
        "UPDATE documents SET status = 'posted', posted_at = COALESCE(posted_at, created_at), "
        "document_date = COALESCE(document_date, created_at) "
        "WHERE status NOT IN ('draft', 'cancelled', 'corrected')");

    // One counter row per (prefix, year) pair; the primary key forbids a second row for the same
    // pair, and last_number starts at 0.
    db.exec(R"sql(CREATE TABLE IF NOT EXISTS document_numbers (
    prefix TEXT NOT NULL,
    year INTEGER NOT NULL,
    last_number INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (prefix, year)
))sql");
    db.exec("CREATE INDEX IF NOT EXISTS idx_documents_status ON documents(status)");
    db.exec("CREATE INDEX IF NOT EXISTS idx_documents_number ON documents(number)");
}

}  // namespace kavro
