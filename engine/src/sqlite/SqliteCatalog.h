#pragma once

#include "dialect/semantic/Catalog.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

// The declared columns of the stand-in's tables and views, read from SQLite's schema once for each
// version of it: a statement prepared after a change of schema sees the change.
class SqliteCatalog : public dialect::Catalog {
public:
    explicit SqliteCatalog(sqlite3* db)
        : m_db(db) {}

    // Forgets what it read when the schema changed since; called before each statement's checks.
    void refresh();
    const dialect::TableShape* table(const std::string& physicalName) override;

private:
    sqlite3* m_db;
    long long m_schemaVersion = -1;
    std::unordered_map<std::string, std::unique_ptr<dialect::TableShape>> m_tables; // null: no such table
};

} // namespace engine
