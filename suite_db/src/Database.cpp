#include "Database.h"

#include "Sql.h"
#include "SqlResources.h"
#include "StoredCode.h"

#include "engine/Error.h"

#include <sqlite3.h>

namespace suite_db {

Database::Database(const std::string& path, bool create) {
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        const std::string text = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        // SQLite can hand back a handle even when opening fails. It is closed only after its
        // message has been copied, because the text belongs to the handle.
        sqlite3_close(m_db);
        throw engine::Error(engine::Error::Generic, "cannot open " + path + ": " + text);
    }
    sqlite3_busy_timeout(m_db, 5000);
    // A misspelt double-quoted name must fail instead of turning into a string.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    try {
        registerStoredCode(m_db);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the handle is closed here.
        sqlite3_close(m_db);
        throw;
    }
}

Database::~Database() {
    rollback();
    sqlite3_close(m_db);
}

void Database::begin() {
    // IMMEDIATE takes the write lock now, so a competing writer shows up here and not at a later
    // insert.
    execScript(m_db, "BEGIN IMMEDIATE");
    m_inTransaction = true;
}

void Database::commit() {
    // When COMMIT throws, the flag stays set and the destructor still rolls back.
    execScript(m_db, "COMMIT");
    m_inTransaction = false;
}

void Database::rollback() noexcept {
    if (m_inTransaction)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_inTransaction = false;
}

void createSchema(sqlite3* db) {
    Statement existing(db, "SELECT COUNT(*) FROM sqlite_schema WHERE name = 'ORVAN_PEC__ORDEM_COMPRA_GADO'");
    existing.step();
    if (existing.integer(0) > 0)
        throw engine::Error(955,
                            "name is already used by an existing object: the file already holds the schema");
    execScript(db, sqlResource("schema.sql"));
    execScript(db, sqlResource("mensagens.sql"));
}

} // namespace suite_db
