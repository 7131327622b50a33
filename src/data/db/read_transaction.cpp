#include "data/db/read_transaction.h"

#include "data/db/sqlite_connection.h"
#include "data/db/sqlite_error.h"

namespace kavro {

ReadTransaction::ReadTransaction(SqliteConnection& db) : db_(db) {
    if (!db_.autocommit()) return;
    db_.beforeSnapshot();
    db_.exec("BEGIN");
    began_ = true;
}

ReadTransaction::~ReadTransaction() {
    // SQLite may have ended the transaction by itself after an error.
    if (!began_ || db_.autocommit()) return;
    try {
        db_.exec("COMMIT");
    } catch (const SqliteError&) {
        try {
            db_.exec("ROLLBACK");
        } catch (const SqliteError&) {
        }
    }
}

}  // namespace kavro
