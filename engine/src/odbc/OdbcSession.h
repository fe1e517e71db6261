#pragma once

#include "engine/OracleDialect.h"

#include "odbc/OdbcDataSource.h"
#include "odbc/OdbcErrors.h"
#include "odbc/OdbcStatement.h"
#include "session/Session.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace engine::odbc {

// A session on an ODBC data source. Oracle's server gets the screens' text as written, only its
// ":NAME" parameters turned into ODBC's markers; the stand-in's SQLite file behind the test driver
// gets the adapted text and its server side from the loadable extension. Transactions are ODBC's:
// autocommit off from startTransaction until commit or rollback.
class OdbcSession : public Session, public std::enable_shared_from_this<OdbcSession> {
public:
    static std::shared_ptr<OdbcSession> open(const std::string& alias, const OdbcDataSource& source,
                                             const std::string& user, const std::string& password);
    ~OdbcSession() override;

    bool isOpen() const override { return m_connected && !m_lost; }
    void requireOpen() const override;
    Handle handle() const override { return m_handle; }
    const std::string& userName() const override { return m_user; }
    const std::string& alias() const override { return m_alias; }
    void close() override;

    bool inTransaction() const override { return isOpen() && m_inTransaction; }
    void startTransaction() override;
    void commit() override;
    void rollback() override;

    std::unique_ptr<RowStream> query(const std::string& sql, const Params& params) override;
    long long execute(const std::string& sql, const Params& params) override;
    std::vector<std::string> parameterNames(const std::string& sql) const override;

    Dialect dialect() const { return m_dialect; }
    void giveBack(std::unique_ptr<OdbcStatement> statement);
    // The Error of the last call on `handle`; a lost link also ends the session's use.
    Error errorOf(const OdbcHandle& handle, Translation::Action action, const std::string& targetTable);

private:
    OdbcSession() = default;
    void connect(const OdbcDataSource& source, const std::string& user, const std::string& password);
    void requireDatabaseOfTheSuite();
    void logOn(const std::string& user, const std::string& password);
    void prepareForWork();
    void setRole(const std::string& sql);
    void endTransaction(SQLSMALLINT completion);
    void setAutocommit(bool on);

    // The statement for a text with "?" markers, from the cache or newly prepared.
    std::unique_ptr<OdbcStatement> prepare(const std::string& text,
                                           const std::vector<std::string>& markerNames,
                                           const std::vector<std::string>& quotedAliases,
                                           Translation::Action action, const std::string& targetTable);
    void bind(OdbcStatement& statement, const Params& params);
    // Runs a prepared, bound statement; gives it back and throws when the server refuses it.
    void run(OdbcStatement& statement, Translation::Action action, const std::string& targetTable);
    std::unique_ptr<OdbcStatement> start(const std::string& text,
                                         const std::vector<std::string>& quotedAliases, const Params& params,
                                         Translation::Action action, const std::string& targetTable);
    long long runToEnd(const std::string& text, const Params& params, Translation::Action action,
                       const std::string& targetTable);
    long long runBlock(const Translation& translation, const Params& params);
    void runDirect(const std::string& sql); // the session's own statements, no parameters, not cached
    std::vector<std::string> readColumn(const std::string& sql, SQLUSMALLINT column);
    std::string uniqueIndexName(const std::string& table, const std::vector<std::string>& columns);

    OdbcHandle m_environment;
    OdbcHandle m_connection;
    Dialect m_dialect = Dialect::Oracle;
    bool m_connected = false;
    std::shared_ptr<bool> m_connectionOpen = std::make_shared<bool>(false); // seen by the statements
    bool m_lost = false;
    bool m_inTransaction = false;
    Handle m_handle = nullptr;
    std::string m_alias;
    std::string m_user;
    std::unordered_map<std::string, std::unique_ptr<OdbcStatement>> m_idle;
};

} // namespace engine::odbc
