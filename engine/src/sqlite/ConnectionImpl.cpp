#include "sqlite/ConnectionImpl.h"

#include "dialect/semantic/SemanticPass.h"

#include "engine/Settings.h"

#include "core/UnicodeCase.h"
#include "session/HandleRegistry.h"
#include "sqlite/ErrorTranslator.h"
#include "sqlite/RoleRequest.h"
#include "sqlite/ServerModules.h"
#include "sqlite/ValueConversion.h"

#include <sys/statvfs.h>

#include <cctype>
#include <cerrno>
#include <filesystem>

namespace engine {

namespace {
std::string databasePath(const std::string& alias) {
    if (const auto configured = Settings::instance().aliasPath(alias))
        return *configured;
    if (alias.find('/') != std::string::npos || alias.ends_with(".db"))
        return alias;
    throw Error(Error::UnresolvedAlias,
                "TNS:could not resolve the connect identifier specified (alias " + alias + ")");
}

int busyTimeoutMs() {
    const auto configured = Settings::instance().integer("server", "busy_timeout_ms");
    if (configured && (*configured < 0 || *configured > 3600000))
        throw Error(Error::Configuration, "busy_timeout_ms in [server] is not between 0 and 3600000");
    // The clock offset is read where SYSDATE needs it, which must not fail: a bad one stops here.
    Settings::instance().integer("server", "clock_offset_seconds");
    return configured ? static_cast<int>(*configured) : 5000;
}

// The database as a URI that SQLite opens without its log's shared memory: for a file that nothing
// can change (a read-only file system).
std::string immutableUri(const std::string& path) {
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            uri += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    return uri + "?mode=ro&immutable=1";
}

bool onReadOnlyFileSystem(const std::string& path) {
    struct statvfs fileSystem {};
    return statvfs(path.c_str(), &fileSystem) == 0 && (fileSystem.f_flag & ST_RDONLY) != 0;
}

// Changes a writer left in the log and never copied into the file: read without the log's shared
// memory they would be missed, a wrong answer given silently.
bool hasUncheckpointedLog(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path + "-wal", error);
    return !error && size > 0;
}
} // namespace

std::shared_ptr<ConnectionImpl> ConnectionImpl::open(const std::string& alias, const std::string& user,
                                                     const std::string& password) {
    std::shared_ptr<ConnectionImpl> session(new ConnectionImpl());
    session->m_alias = alias;
    session->configure(databasePath(alias));
    session->checkLogin(user, password);
    session->prepareForWork();
    session->m_handle = HandleRegistry::instance().add(session);
    return session;
}

ConnectionImpl::~ConnectionImpl() {
    close();
}

// Nothing here writes to the file: until the login succeeded, a file named by mistake stays as it was.
void ConnectionImpl::configure(const std::string& path) {
    const int timeout = busyTimeoutMs();
    openFile(path, path, SQLITE_OPEN_READWRITE);
    try {
        sqlite3_busy_timeout(m_db, timeout);
        const int rc = requireDatabaseOfTheSuite(path);
        if (rc != SQLITE_ROW) {
            // The log's shared memory could not be made beside the file: on a read-only file system the
            // database is read from the file alone, as nothing can change it there.
            const Error cause = errorOf(rc, Translation::Action::Read, {});
            if (!onReadOnlyFileSystem(path) || hasUncheckpointedLog(path))
                throw cause;
            close();
            openFile(path, immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
            m_readOnly = true;
            sqlite3_busy_timeout(m_db, timeout);
            if (const int again = requireDatabaseOfTheSuite(path); again != SQLITE_ROW)
                throw errorOf(again, Translation::Action::Read, {});
        }
        sqlite3* db = m_db;
        // A misspelt "quoted" column must fail, never turn into a string.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        registerEngineFunctions(db, &m_functions);
        for (const auto& module : registeredServerModules()) {
            if (module.registerFunctions)
                module.registerFunctions(db);
        }
    } catch (...) {
        close();
        throw;
    }
}

void ConnectionImpl::openFile(const std::string& path, const std::string& name, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw Error(Error::UnresolvedAlias,
                    "TNS:could not resolve the connect identifier specified (no database at " + path + ")");
    }
    m_db = db;
    m_cache = std::make_unique<StatementCache>(db);
    m_catalog = std::make_unique<SqliteCatalog>(db);
    sqlite3_extended_result_codes(db, 1);
}

// An empty file or one that is no SQLite database at all is refused rather than made into one. A file
// that cannot be read for a reason of the disk's (full, read-only) gives back the failure's code.
int ConnectionImpl::requireDatabaseOfTheSuite(const std::string& path) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' LIMIT 1", -1,
                                &statement, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    const int primary = rc & 0xFF;
    if (rc == SQLITE_ROW)
        return rc;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw errorOf(rc, Translation::Action::Read, {});
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY ||
        primary == SQLITE_FULL)
        return rc;
    throw Error(Error::UnresolvedAlias, "TNS:could not resolve the connect identifier specified (" + path +
                                            " is not a database of the suite)");
}

void ConnectionImpl::prepareForWork() {
    try {
        runSql("PRAGMA foreign_keys=ON");
        runSql("PRAGMA case_sensitive_like=ON");
        // A file opened read-only stays as a writer left it: the writer set its log and its tables.
        if (m_readOnly)
            return;
        runSql("PRAGMA journal_mode=WAL");
        runSql("CREATE TABLE IF NOT EXISTS ORACLE_SEQUENCES (SEQUENCE_NAME TEXT PRIMARY KEY, "
               "LAST_NUMBER INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL DEFAULT 1)");
    } catch (...) {
        close();
        throw;
    }
}

void ConnectionImpl::checkLogin(const std::string& user, const std::string& password) {
    for (const auto& module : registeredServerModules()) {
        if (module.checkLogin && !module.checkLogin(m_db, user, password)) {
            close();
            throw Error(Error::InvalidLogin, "invalid username/password; logon denied");
        }
    }
    m_functions.user = upperUtf8(user);
    rememberSessionUser(m_db, m_functions.user);
}

void ConnectionImpl::close() {
    if (!m_db)
        return;
    HandleRegistry::instance().remove(m_handle);
    forgetSessionUser(m_db);
    m_functions.release();
    m_cache->clear();
    // Results still open keep their statements; the database goes once they are finalized.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

void ConnectionImpl::requireOpen() const {
    if (!m_db)
        throw Error(Error::NotConnected, "not connected to ORACLE");
}

Error ConnectionImpl::errorOf(int rc, Translation::Action action, const std::string& targetTable) const {
    if (m_readOnly && (rc & 0xFF) == SQLITE_READONLY)
        return translateSqliteMessage(sqlite3_errmsg(m_db), rc, action, targetTable, {}, EROFS);
    return translateSqliteError(m_db, rc, action, targetTable);
}

void ConnectionImpl::runSql(const char* sql) {
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw errorOf(rc, Translation::Action::Other, {});
}

// A screen runs one block per line it writes; parsing its savepoint anew each time would cost more
// than many of the blocks themselves.
void ConnectionImpl::runPrepared(const std::string& sql) {
    int rc = SQLITE_OK;
    auto statement = m_cache->take(sql, {}, rc);
    if (!statement)
        throw errorOf(rc, Translation::Action::Other, {});
    rc = sqlite3_step(statement->handle);
    if (rc != SQLITE_DONE) {
        Error error = errorOf(rc, Translation::Action::Other, {});
        giveBack(std::move(statement));
        throw error;
    }
    giveBack(std::move(statement));
}

int ConnectionImpl::step(PreparedStatement& statement) {
    const LongNumbers::Stepping stepping(m_functions.longNumbers);
    return sqlite3_step(statement.handle);
}

bool ConnectionImpl::inTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}

void ConnectionImpl::startTransaction() {
    requireOpen();
    if (inTransaction())
        throw Error(1453, "SET TRANSACTION must be first statement of transaction (a transaction is active)");
    // IMMEDIATE takes the write lock now, so a busy database shows up here and not halfway through.
    runSql("BEGIN IMMEDIATE");
}

void ConnectionImpl::commit() {
    requireOpen();
    if (inTransaction())
        runSql("COMMIT");
}

void ConnectionImpl::rollback() {
    requireOpen();
    if (inTransaction())
        runSql("ROLLBACK");
}

void ConnectionImpl::setRole(const std::string& sql) {
    const RoleRequest request = RoleRequest::parse(sql);
    if (!request.needsCheck)
        return;
    for (const auto& module : registeredServerModules()) {
        if (module.checkRole && !module.checkRole(m_db, request.role, request.password))
            throw Error(Error::RoleNotGranted, "missing or invalid password for role '" + request.role + "'");
    }
}

std::unique_ptr<PreparedStatement> ConnectionImpl::prepare(const Translation& translation,
                                                           std::size_t index) {
    int rc = SQLITE_OK;
    auto statement = m_cache->take(translation.statements[index], translation.quotedAliases, rc);
    if (!statement) {
        const Error error = errorOf(rc, translation.actions[index], translation.targetTables[index]);
        if (error.code() == Error::Internal)
            checkSemantics(translation); // names what SQLite's own message does not
        throw error;
    }
    if (!statement->checked) {
        checkSemantics(translation);
        statement->checked = true;
    }
    return statement;
}

void ConnectionImpl::checkSemantics(const Translation& translation) {
    if (!translation.semantics)
        return;
    m_catalog->refresh();
    dialect::checkSemantics(translation.semantics->tree, *m_catalog);
}

void ConnectionImpl::bind(PreparedStatement& statement, const Params& params) {
    m_functions.longNumbers.startStatement(m_db);
    const auto& names = statement.shape->parameterNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Value* value = params.find(names[i]);
        if (!value)
            throw Error(Error::NotAllVariablesBound, "not all variables bound (:" + names[i] + ")");
        bindValue(statement.handle, static_cast<int>(i + 1), *value, m_functions.longNumbers);
    }
}

void ConnectionImpl::giveBack(std::unique_ptr<PreparedStatement> statement) {
    if (m_db)
        m_cache->giveBack(std::move(statement));
}

long long ConnectionImpl::runToEnd(const Translation& translation, std::size_t index, const Params& params) {
    auto statement = prepare(translation, index);
    bind(*statement, params);
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = step(*statement);
    if (rc != SQLITE_DONE) {
        Error error = errorOf(rc, translation.actions[index], translation.targetTables[index]);
        giveBack(std::move(statement));
        throw error;
    }
    giveBack(std::move(statement));
    return translation.actions[index] == Translation::Action::Read ? 0 : sqlite3_changes64(m_db);
}

long long ConnectionImpl::runBlock(const Translation& translation, const Params& params) {
    // A block is one statement for Oracle: it succeeds as a whole or changes nothing. A block of one
    // statement is that already in SQLite, which undoes a failed statement's changes; a screen runs
    // such a block once per line it writes, and the savepoint around each would cost a tenth of it.
    if (translation.statements.size() == 1)
        return runToEnd(translation, 0, params);
    const bool ownTransaction = !inTransaction();
    runPrepared(ownTransaction ? "BEGIN IMMEDIATE" : "SAVEPOINT orvan_block");
    long long changed = 0;
    try {
        for (std::size_t i = 0; i < translation.statements.size(); ++i)
            changed += runToEnd(translation, i, params);
    } catch (...) {
        sqlite3_exec(m_db, ownTransaction ? "ROLLBACK" : "ROLLBACK TO orvan_block; RELEASE orvan_block",
                     nullptr, nullptr, nullptr);
        throw;
    }
    runPrepared(ownTransaction ? "COMMIT" : "RELEASE orvan_block");
    return changed;
}

std::unique_ptr<RowStream> ConnectionImpl::query(const std::string& sql, const Params& params) {
    requireOpen();
    const auto translation = OracleDialect::translate(sql);
    if (translation->kind != Translation::Kind::Statement) {
        execute(sql, params);
        return std::make_unique<ResultStream>();
    }
    auto statement = prepare(*translation, 0);
    bind(*statement, params);
    const int rc = step(*statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Error error = errorOf(rc, translation->actions[0], translation->targetTables[0]);
        giveBack(std::move(statement));
        throw error;
    }
    return std::make_unique<ResultStream>(shared_from_this(), std::move(statement), rc == SQLITE_ROW,
                                          translation->actions[0], translation->targetTables[0]);
}

long long ConnectionImpl::execute(const std::string& sql, const Params& params) {
    requireOpen();
    const auto translation = OracleDialect::translate(sql);
    switch (translation->kind) {
    case Translation::Kind::Commit:
        commit();
        return 0;
    case Translation::Kind::Rollback:
        rollback();
        return 0;
    case Translation::Kind::Block:
        return runBlock(*translation, params);
    case Translation::Kind::SetRole:
        setRole(sql); // from the text itself: the translation never holds the password
        return 0;
    case Translation::Kind::Statement:
        break;
    }
    return runToEnd(*translation, 0, params);
}

std::vector<std::string> ConnectionImpl::parameterNames(const std::string& sql) const {
    return OracleDialect::translate(sql)->parameterNames;
}

} // namespace engine
