#pragma once

#include "engine/Connection.h"
#include "engine/OracleDialect.h"

#include "functions/SqlFunctions.h"
#include "session/Session.h"
#include "sqlite/ResultStream.h"
#include "sqlite/SqliteCatalog.h"
#include "sqlite/StatementCache.h"

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>

namespace engine {

// One database session on the stand-in server: the SQLite database opened with the server's
// settings, the login, the handle other libraries adopt, the statement cache, and the running of
// adapted Oracle text.
class ConnectionImpl : public Session, public std::enable_shared_from_this<ConnectionImpl> {
public:
    static std::shared_ptr<ConnectionImpl> open(const std::string& alias, const std::string& user,
                                                const std::string& password);
    ~ConnectionImpl() override;

    bool isOpen() const override { return m_db != nullptr; }
    void requireOpen() const override;
    Handle handle() const override { return m_handle; }
    const std::string& userName() const override { return m_functions.user; }
    const std::string& alias() const override { return m_alias; }
    void close() override;

    bool inTransaction() const override;
    void startTransaction() override;
    void commit() override;
    void rollback() override;

    std::unique_ptr<RowStream> query(const std::string& sql, const Params& params) override;
    long long execute(const std::string& sql, const Params& params) override;
    std::vector<std::string> parameterNames(const std::string& sql) const override;

    // One step of a statement of this session, the SQL functions it calls knowing the session's numbers.
    int step(PreparedStatement& statement);
    // The digits of the numbers the session's statements hand on as doubles.
    LongNumbers& longNumbers() { return m_functions.longNumbers; }
    void giveBack(std::unique_ptr<PreparedStatement> statement);
    Error errorOf(int rc, Translation::Action action, const std::string& targetTable) const;

private:
    ConnectionImpl() = default;
    void configure(const std::string& path);
    void openFile(const std::string& path, const std::string& name, int flags);
    int requireDatabaseOfTheSuite(const std::string& path);
    void checkLogin(const std::string& user, const std::string& password);
    void prepareForWork(); // after the login: the first writes to the file
    void setRole(const std::string& sql);
    void runSql(const char* sql);
    void runPrepared(const std::string& sql); // kept prepared: a block's own transaction steps
    std::unique_ptr<PreparedStatement> prepare(const Translation& translation, std::size_t index);
    // Oracle's checks of names, groups and types against this database's tables.
    void checkSemantics(const Translation& translation);
    // Before a statement's first step: its parameters, and a fresh start for the session's numbers.
    void bind(PreparedStatement& statement, const Params& params);
    long long runBlock(const Translation& translation, const Params& params);
    long long runToEnd(const Translation& translation, std::size_t index, const Params& params);

    sqlite3* m_db = nullptr;
    bool m_readOnly = false; // opened from a read-only file system: every write is refused
    Handle m_handle = nullptr;
    std::string m_alias;
    SessionFunctionState m_functions;
    std::unique_ptr<StatementCache> m_cache;
    std::unique_ptr<SqliteCatalog> m_catalog;
};

} // namespace engine
