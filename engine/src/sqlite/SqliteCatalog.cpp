/*
 * Answers which columns a table or view has, asking SQLite on the first request for a name and
 * from memory afterwards. refresh() empties that memory when the schema version has moved. The
 * pointers that table() returns belong to the cache, so they must not be kept across a refresh().
 */
#include "sqlite/SqliteCatalog.h"

#include <cctype>

namespace engine {

namespace {
long long schemaVersion(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    long long version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    // Finalizing a null statement is harmless, so this also covers a failed prepare, which leaves
    // the version at -1.
    sqlite3_finalize(statement);
    return version;
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string();
}

// SQLite matches names in ASCII case only, as the stand-in's unquoted names are matched.
std::string asciiUpper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

void SqliteCatalog::refresh() {
    const long long version = schemaVersion(m_db);
    if (version != m_schemaVersion) {
        m_tables.clear();
        m_schemaVersion = version;
    }
}

const dialect::TableShape* SqliteCatalog::table(const std::string& physicalName) {
    // A remembered null counts as found, so an unknown name is looked up just once per schema
    // version.
    if (const auto found = m_tables.find(physicalName); found != m_tables.end())
        return found->second.get();
    std::unique_ptr<dialect::TableShape> shape;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT name, type FROM pragma_table_xinfo(?1) WHERE hidden <> 1", -1,
                           &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, physicalName.data(), static_cast<int>(physicalName.size()),
                          SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // The shape is made with the first row, so a name without columns stays null.
            if (!shape)
                shape = std::make_unique<dialect::TableShape>();
            shape->columns.push_back(
                {asciiUpper(columnText(statement, 0)), dialect::typeOfDeclaration(columnText(statement, 1))});
        }
    }
    sqlite3_finalize(statement);
    return m_tables.emplace(physicalName, std::move(shape)).first->second.get();
}

} // namespace engine
