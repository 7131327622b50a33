#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "data/db/sqlite_connection.h"
#include "data/repositories/kavro_repository.h"
#include "data/services/database/database_service.h"
#include "support/temp_dir.h"

namespace kavro::test {

// A freshly opened database file with a repository over it, for the product and stock tests.
class StockRepositoryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        database_ = DatabaseService::open(dir_.path().string());
        repo_ = std::make_unique<KavroRepository>(*database_);
    }

    SqliteConnection& db() { return database_->db(); }
    KavroRepository& repo() { return *repo_; }
    DatabaseService& databaseService() { return *database_; }

    std::int64_t count(const std::string& table, const std::string& where = "1") {
        return db().scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where).integer();
    }

    // A bare product row, written past the repository so tests control every figure.
    std::int64_t insertProduct(const std::string& name, double stock = 0, int archived = 0) {
        db().execute("INSERT INTO products (name, stock, archived) VALUES (?, ?, ?)", {name, stock, archived});
        return db().lastInsertRowid();
    }

    void insertMovement(std::int64_t productId, double qty, const std::string& productName = "") {
        db().execute("INSERT INTO stock_movements (product_id, product_name, type, qty) VALUES (?, ?, 'in', ?)",
                     {productId, productName, qty});
    }

private:
    TempDir home_;
    ScopedEnv homeEnv_{"HOME", home_.path().c_str()};  // no older installation to take over
    TempDir dir_;
    std::unique_ptr<DatabaseService> database_;
    std::unique_ptr<KavroRepository> repo_;
};

}  // namespace kavro::test
