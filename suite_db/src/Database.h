#pragma once

#include <string>

struct sqlite3;

namespace suite_db {

// A raw connection to the stand-in's file for building it (schema, logins, fixtures): outside the
// engine, with the server's constraints on and the session's stored code registered.
class Database {
public:
    explicit Database(const std::string& path, bool create = false);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return m_db; }
    void begin();
    void commit();
    void rollback() noexcept;

private:
    sqlite3* m_db = nullptr;
    bool m_inTransaction = false;
};

// Lays the schema into an empty database.
void createSchema(sqlite3* db);

} // namespace suite_db
