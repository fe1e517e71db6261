/*
 * Runs the engine's SQL over one ODBC connection, to Oracle or to SQLite with its server
 * extension. open() connects and, for SQLite, checks the database, logs on and prepares it before
 * the session is registered. query() and execute() pick out transaction words, role requests and
 * blocks; ordinary statements go through start(), which marks the parameters, takes a statement
 * from the cache or prepares one, binds it and runs it. The statement comes back through
 * giveBack(), called by runToEnd() or by the result stream. errorOf() builds the errors of failed
 * calls after connecting and notes a lost connection in m_lost.
 */
#include "odbc/OdbcSession.h"

#include "engine/Settings.h"

#include "core/UnicodeCase.h"
#include "odbc/OdbcResultStream.h"
#include "odbc/ParameterMarkers.h"
#include "session/HandleRegistry.h"
#include "sqlite/ResultStream.h"
#include "sqlite/RoleRequest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace engine::odbc {

namespace {
// The number of idle statements kept. When it is reached, giveBack() empties the whole map instead
// of choosing one statement to drop.
constexpr std::size_t cacheCapacity = 256;

// ODBC takes its text as a non-const SQLCHAR*, though these calls only read it. The pointer lasts
// as long as the string: a temporary made from a literal lives to the end of the full expression,
// which covers the SQLPrepare or SQLExecDirect call it is passed to.
SQLCHAR* sqlText(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

bool isWholeInteger(double number) {
    // 9.0e15 lies below 2^53 (about 9.007e15), so a whole double in this range is exact and fits a
    // long long. 42.0 passes, while 2.5, 1e16, infinity and NaN do not and are bound as doubles.
    return std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e15;
}

// COMMIT or ROLLBACK as a statement of its own, as Oracle's text may carry them.
std::string transactionKeyword(const std::string& sql) {
    std::string words;
    // Semicolons are dropped wherever they stand and outer blanks are trimmed, so " commit work ;"
    // gives COMMIT. The match is on the entire text: ROLLBACK TO a savepoint returns empty and is
    // sent on as an ordinary statement.
    for (const char c : sql) {
        if (c == ';')
            continue;
        words += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const auto first = words.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    words = words.substr(first, words.find_last_not_of(" \t\r\n") - first + 1);
    for (const char* keyword : {"COMMIT", "ROLLBACK"}) {
        if (words == keyword || words == std::string(keyword) + " WORK")
            return keyword;
    }
    return {};
}

// The SQLite driver waits for a lock as long as its Timeout says (100 s unless set), over the busy
// timeout the extension sets: the stand-in's setting goes into the connection string unless named there.
std::string withLockTimeout(std::string connectionString) {
    if (upperUtf8(connectionString).find("TIMEOUT=") != std::string::npos)
        return connectionString;
    const auto configured = Settings::instance().integer("server", "busy_timeout_ms");
    if (configured && (*configured < 0 || *configured > 3600000))
        throw Error(Error::Configuration, "busy_timeout_ms in [server] is not between 0 and 3600000");
    // With nothing configured, "Driver=X" becomes "Driver=X;Timeout=5000;". The separator is added
    // only where the string lacks one.
    if (!connectionString.empty() && connectionString.back() != ';')
        connectionString += ';';
    return connectionString + "Timeout=" + std::to_string(configured ? *configured : 5000) + ";";
}

bool startsWithSetRole(const std::string& sql) {
    // Reading with >> takes any run of spaces, tabs or line ends as one gap, so SET and ROLE may
    // stand on separate lines.
    std::istringstream words(sql);
    std::string first, second;
    words >> first >> second;
    return upperUtf8(first) == "SET" && upperUtf8(second) == "ROLE";
}
} // namespace

std::shared_ptr<OdbcSession> OdbcSession::open(const std::string& alias, const OdbcDataSource& source,
                                               const std::string& user, const std::string& password) {
    // A shared_ptr holds the session from the start, because logOn() calls shared_from_this()
    // before open() returns.
    std::shared_ptr<OdbcSession> session(new OdbcSession());
    session->m_alias = alias;
    session->m_dialect = source.dialect;
    session->connect(source, user, password);
    try {
        // The order matters. The database check comes before prepareForWork(), which creates a
        // table and would make an empty file look used, and prepareForWork() writes only after the
        // login was accepted.
        if (source.dialect == Dialect::Sqlite) {
            session->requireDatabaseOfTheSuite();
            session->logOn(user, password);
            session->prepareForWork();
        }
    } catch (...) {
        session->close();
        throw;
    }
    session->m_user = upperUtf8(user);
    // Registration comes last, so a session that failed to open is not found through the registry.
    session->m_handle = HandleRegistry::instance().add(session);
    return session;
}

OdbcSession::~OdbcSession() {
    close();
}

void OdbcSession::connect(const OdbcDataSource& source, const std::string& user,
                          const std::string& password) {
    m_environment = OdbcHandle(SQL_HANDLE_ENV, nullptr);
    // ODBC wants the version set on the environment before a connection handle is allocated from
    // it.
    SQLSetEnvAttr(m_environment.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    m_connection = OdbcHandle(SQL_HANDLE_DBC, m_environment.get());
    // The stand-in checks the login itself, after connecting; Oracle's server checks it on connect.
    const std::string connectionString = m_dialect == Dialect::Oracle
                                             ? source.withLogin(user, password)
                                             : withLockTimeout(source.connectionString);
    // SQL_DRIVER_NOPROMPT makes an incomplete connection string an error instead of opening a
    // dialog.
    const SQLRETURN rc = SQLDriverConnect(m_connection.get(), nullptr, sqlText(connectionString), SQL_NTS,
                                          nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!succeeded(rc)) {
        const auto records = m_connection.diagnostics();
        Error error = errorFromDiagnostics(records, m_dialect, Translation::Action::Other, {}, {});
        // The connection string is never shown: it may hold the password.
        if (error.code() == Error::Internal || error.code() == Error::ConnectionLost)
            error =
                Error(Error::UnresolvedAlias,
                      "TNS:could not resolve the connect identifier specified (the "
                      "ODBC data source of alias " +
                          m_alias + " refused: " +
                          (records.empty() ? std::string("no reason given") : records.front().message) + ")");
        throw error;
    }
    // m_connected is set only now, so close() does nothing on a session that did not connect. The
    // shared flag is handed to statements in prepare(): close() clears it once, and those held by
    // open result streams see the change too.
    m_connected = true;
    m_connectionOpen = std::make_shared<bool>(true);
}

// An empty file or one that is no database of the suite is refused, as on the embedded path.
void OdbcSession::requireDatabaseOfTheSuite() {
    // readColumn() returns an empty list both when the query fails, as on a file that is no
    // database, and when there is no table, so one test covers both cases.
    if (readColumn("SELECT 1 FROM sqlite_schema WHERE type = 'table' LIMIT 1", 1).empty())
        throw Error(Error::UnresolvedAlias,
                    "TNS:could not resolve the connect identifier specified (the ODBC "
                    "data source of alias " +
                        m_alias + " is not a database of the suite)");
}

void OdbcSession::logOn(const std::string& user, const std::string& password) {
    std::unique_ptr<OdbcStatement> statement;
    try {
        // User and password go in as bound parameters, so the statement text kept in the cache
        // holds neither.
        statement = start("SELECT orvan_logon(:1, :2)", {}, Params().set("1", user).set("2", password),
                          Translation::Action::Read, {});
    } catch (const Error& error) {
        if (error.code() == Error::InvalidIdentifier)
            throw Error(
                Error::UnresolvedAlias,
                "TNS:could not resolve the connect identifier specified (the ODBC data source of alias " +
                    m_alias + " does not load the stand-in's server extension: LoadExt)");
        throw;
    }
    std::unique_ptr<RowStream> rows = std::make_unique<OdbcResultStream>(
        shared_from_this(), std::move(statement), Translation::Action::Read, std::string());
    // No row at all, or a value other than 1, counts as a refused login.
    if (!rows->next() || rows->value(0).number() != 1)
        throw Error(Error::InvalidLogin, "invalid username/password; logon denied");
}

void OdbcSession::prepareForWork() {
    // WAL mode lets readers go on while another connection writes. With IF NOT EXISTS the table
    // statement can be run again each time a session opens.
    runDirect("PRAGMA journal_mode=WAL");
    runDirect("CREATE TABLE IF NOT EXISTS ORACLE_SEQUENCES (SEQUENCE_NAME TEXT PRIMARY KEY, "
              "LAST_NUMBER INTEGER NOT NULL, INCREMENT_BY INTEGER NOT NULL DEFAULT 1)");
}

void OdbcSession::close() {
    // Lets close() be called more than once, as by open() after a failure and then by the
    // destructor.
    if (!m_connected)
        return;
    HandleRegistry::instance().remove(m_handle);
    // Idle statements are freed while their connection still exists. On a lost session the
    // rollback and the logoff below are skipped, as there is no server left to answer them.
    m_idle.clear();
    if (!m_lost) {
        // Closing with work pending undoes it, as the embedded path does.
        if (m_inTransaction)
            SQLEndTran(SQL_HANDLE_DBC, m_connection.get(), SQL_ROLLBACK);
        if (m_dialect == Dialect::Sqlite) {
            OdbcHandle statement(SQL_HANDLE_STMT, m_connection.get());
            SQLExecDirect(statement.get(), sqlText("SELECT orvan_logoff()"), SQL_NTS);
        }
    }
    // Results still open lose their statements with the connection; they then report "not connected".
    *m_connectionOpen = false;
    SQLDisconnect(m_connection.get());
    m_connected = false;
    m_inTransaction = false;
    // ODBC frees a child before its parent, so the connection goes before the environment it was
    // allocated from.
    m_connection.reset();
    m_environment.reset();
}

void OdbcSession::requireOpen() const {
    if (!isOpen())
        throw Error(Error::NotConnected, "not connected to ORACLE");
}

Error OdbcSession::errorOf(const OdbcHandle& handle, Translation::Action action,
                           const std::string& targetTable) {
    // The records are copied first, since later calls on the same handle would replace them.
    // Clearing m_idle does not free the statement that failed, because prepare() takes a statement
    // out of the map while it is in use.
    const auto records = handle.diagnostics();
    if (reportsLostConnection(records)) {
        m_lost = true;
        m_idle.clear();
    }
    return errorFromDiagnostics(records, m_dialect, action, targetTable,
                                [this](const std::string& table, const std::vector<std::string>& columns) {
                                    return uniqueIndexName(table, columns);
                                });
}

void OdbcSession::setAutocommit(bool on) {
    // For this integer attribute ODBC takes the value itself in the pointer argument, not an
    // address.
    const SQLRETURN rc = SQLSetConnectAttr(
        m_connection.get(), SQL_ATTR_AUTOCOMMIT,
        reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
    if (!succeeded(rc))
        throw errorOf(m_connection, Translation::Action::Other, {});
}

void OdbcSession::startTransaction() {
    requireOpen();
    if (m_inTransaction)
        throw Error(1453, "SET TRANSACTION must be first statement of transaction (a transaction is active)");
    // No BEGIN is sent: with autocommit off, ODBC opens a transaction with the next statement that
    // needs one. The flag follows the switch, so a failed switch does not leave the session marked
    // as in a transaction.
    setAutocommit(false);
    m_inTransaction = true;
}

void OdbcSession::endTransaction(SQLSMALLINT completion) {
    requireOpen();
    // Ending a transaction that was not started is no error, because in autocommit mode nothing is
    // pending.
    if (!m_inTransaction)
        return;
    if (!succeeded(SQLEndTran(SQL_HANDLE_DBC, m_connection.get(), completion))) {
        Error error = errorOf(m_connection, Translation::Action::Other, {});
        // A refused commit leaves the work pending, to be committed again or rolled back; a refused
        // rollback leaves nothing anyone could still commit.
        if (completion == SQL_COMMIT)
            throw error;
        m_inTransaction = false;
        if (isOpen())
            setAutocommit(true);
        throw error;
    }
    m_inTransaction = false;
    // This comes after SQLEndTran because ODBC commits pending work when autocommit is turned on;
    // in the other order a rollback would find its work already committed.
    setAutocommit(true);
}

void OdbcSession::commit() {
    endTransaction(SQL_COMMIT);
}

void OdbcSession::rollback() {
    endTransaction(SQL_ROLLBACK);
}

std::unique_ptr<OdbcStatement> OdbcSession::prepare(const std::string& text,
                                                    const std::vector<std::string>& markerNames,
                                                    const std::vector<std::string>& quotedAliases,
                                                    Translation::Action action,
                                                    const std::string& targetTable) {
    // A cached statement is moved out of the map while in use, so two open results of the same
    // text get separate statements and cursors.
    if (const auto found = m_idle.find(text); found != m_idle.end()) {
        auto statement = std::move(found->second);
        m_idle.erase(found);
        return statement;
    }
    auto statement = std::make_unique<OdbcStatement>();
    statement->handle = OdbcHandle(SQL_HANDLE_STMT, m_connection.get());
    statement->connectionOpen = m_connectionOpen;
    if (!succeeded(SQLPrepare(statement->handle.get(), sqlText(text), SQL_NTS)))
        throw errorOf(statement->handle, action, targetTable);
    statement->text = text;
    statement->markerNames = markerNames;
    statement->quotedAliases = quotedAliases;
    // bind() gives the driver addresses inside these slots, so the vector gets its size here and
    // must not grow between bind() and run().
    statement->bound.resize(markerNames.size());
    return statement;
}

void OdbcSession::giveBack(std::unique_ptr<OdbcStatement> statement) {
    // The parameter owns the statement, so returning here destroys it and a session that is no
    // longer open caches nothing.
    if (!statement || !isOpen())
        return;
    // Closing the cursor drops unread rows. Resetting the parameters makes the driver forget the
    // slot addresses before the values in them are wiped.
    SQLFreeStmt(statement->handle.get(), SQL_CLOSE);
    SQLFreeStmt(statement->handle.get(), SQL_RESET_PARAMS);
    // Bound values (a login's password among them) do not stay in the cache.
    std::fill(statement->bound.begin(), statement->bound.end(), OdbcStatement::BoundValue{});
    if (m_idle.size() >= cacheCapacity)
        m_idle.clear();
    // The key is copied out first, so that it does not refer to text inside the statement that the
    // next call moves.
    const std::string key = statement->text;
    m_idle.try_emplace(key, std::move(statement)); // a second copy of a text in use is dropped
}

void OdbcSession::bind(OdbcStatement& statement, const Params& params) {
    // The driver reads the values at SQLExecute, not at SQLBindParameter, so they go into slots of
    // the statement, which outlive this call. The loop goes by marker: a parameter that no marker
    // names is ignored, while a marker without a value is an error.
    for (std::size_t i = 0; i < statement.markerNames.size(); ++i) {
        const Value* value = params.find(statement.markerNames[i]);
        if (!value)
            throw Error(Error::NotAllVariablesBound,
                        "not all variables bound (:" + statement.markerNames[i] + ")");
        auto& slot = statement.bound[i];
        const auto position = static_cast<SQLUSMALLINT>(i + 1);
        SQLRETURN rc = SQL_SUCCESS;
        SQLHSTMT handle = statement.handle.get();
        const bool emptyText = value->type() == Value::Type::Text && value->text().empty();
        if (value->isNull() || emptyText) {
            // Oracle has no empty text: it is NULL on both paths.
            slot.indicator = SQL_NULL_DATA;
            rc = SQLBindParameter(handle, position, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr,
                                  0, &slot.indicator);
        } else if (value->type() == Value::Type::Number && isWholeInteger(value->number())) {
            // Whole numbers go as integers, so that keys compare as integers on the stand-in.
            slot.integer = static_cast<long long>(value->number());
            slot.indicator = 0;
            rc = SQLBindParameter(handle, position, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                  &slot.integer, 0, &slot.indicator);
        } else if (value->type() == Value::Type::Number) {
            slot.number = value->number();
            slot.indicator = 0;
            rc = SQLBindParameter(handle, position, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                  &slot.number, 0, &slot.indicator);
        } else if (value->type() == Value::Type::DateTime && m_dialect == Dialect::Oracle) {
            const DateTime date = value->dateTime();
            slot.timestamp = SQL_TIMESTAMP_STRUCT{static_cast<SQLSMALLINT>(date.year),
                                                  static_cast<SQLUSMALLINT>(date.month),
                                                  static_cast<SQLUSMALLINT>(date.day),
                                                  static_cast<SQLUSMALLINT>(date.hour),
                                                  static_cast<SQLUSMALLINT>(date.minute),
                                                  static_cast<SQLUSMALLINT>(date.second),
                                                  0};
            slot.indicator = sizeof slot.timestamp;
            // 19 is the length of "yyyy-mm-dd hh:mm:ss"; the fields taken from DateTime end at
            // seconds, and the fraction is sent as 0.
            rc = SQLBindParameter(handle, position, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                                  19, 0, &slot.timestamp, sizeof slot.timestamp, &slot.indicator);
        } else {
            // Texts, and on the stand-in dates in their stored text form.
            slot.text = value->type() == Value::Type::DateTime ? value->dateTime().toIso() : value->text();
            slot.indicator = static_cast<SQLLEN>(slot.text.size());
            rc = SQLBindParameter(handle, position, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                  std::max<SQLULEN>(slot.text.size(), 1), 0, slot.text.data(),
                                  static_cast<SQLLEN>(slot.text.size()), &slot.indicator);
        }
        if (!succeeded(rc))
            throw errorOf(statement.handle, Translation::Action::Other, {});
    }
}

void OdbcSession::run(OdbcStatement& statement, Translation::Action action, const std::string& targetTable) {
    const SQLRETURN rc = SQLExecute(statement.handle.get());
    // SQLExecute answers SQL_NO_DATA for an UPDATE or DELETE that matched no row, which is a
    // success that changed nothing.
    if (!succeeded(rc) && rc != SQL_NO_DATA)
        throw errorOf(statement.handle, action, targetTable);
}

std::unique_ptr<OdbcStatement> OdbcSession::start(const std::string& text,
                                                  const std::vector<std::string>& quotedAliases,
                                                  const Params& params, Translation::Action action,
                                                  const std::string& targetTable) {
    const MarkedStatement marked = markParameters(text);
    auto statement = prepare(marked.text, marked.markerNames, quotedAliases, action, targetTable);
    try {
        bind(*statement, params);
        run(*statement, action, targetTable);
    } catch (...) {
        // A statement that could not be bound or run goes back too, so its cursor is closed and
        // its bound values are wiped. The error being rethrown was built before that and keeps its
        // diagnostics.
        giveBack(std::move(statement));
        throw;
    }
    return statement;
}

long long OdbcSession::runToEnd(const std::string& text, const Params& params, Translation::Action action,
                                const std::string& targetTable) {
    auto statement = start(text, {}, params, action, targetTable);
    SQLLEN changed = 0;
    // The count is read before giveBack() closes the statement. Reads report 0, and so does a
    // driver that answers -1 for an unknown count, through the max below.
    if (action != Translation::Action::Read && !succeeded(SQLRowCount(statement->handle.get(), &changed)))
        changed = 0;
    giveBack(std::move(statement));
    return std::max<SQLLEN>(changed, 0);
}

void OdbcSession::runDirect(const std::string& sql) {
    // The handle belongs to this call alone and is freed on return, so the text does not enter the
    // cache.
    OdbcHandle statement(SQL_HANDLE_STMT, m_connection.get());
    const SQLRETURN rc = SQLExecDirect(statement.get(), sqlText(sql), SQL_NTS);
    if (!succeeded(rc) && rc != SQL_NO_DATA)
        throw errorOf(statement, Translation::Action::Other, {});
}

// A failed query gives an empty list instead of an exception. That matters to uniqueIndexName(),
// which can run while another error is being built and would otherwise replace it. Columns count
// from 1, a NULL becomes an empty string, and a value is kept up to 511 bytes.
std::vector<std::string> OdbcSession::readColumn(const std::string& sql, SQLUSMALLINT column) {
    std::vector<std::string> values;
    OdbcHandle statement(SQL_HANDLE_STMT, m_connection.get());
    if (!succeeded(SQLExecDirect(statement.get(), sqlText(sql), SQL_NTS)))
        return values;
    while (succeeded(SQLFetch(statement.get()))) {
        char buffer[512] = {};
        SQLLEN length = 0;
        if (succeeded(SQLGetData(statement.get(), column, SQL_C_CHAR, buffer, sizeof buffer, &length)))
            values.emplace_back(length == SQL_NULL_DATA ? "" : buffer);
    }
    return values;
}

std::string OdbcSession::uniqueIndexName(const std::string& table, const std::vector<std::string>& columns) {
    auto quoted = [](const std::string& name) {
        std::string text = "\"";
        for (const char c : name)
            text += c == '"' ? std::string("\"\"") : std::string(1, c);
        return text + "\"";
    };
    // Column 2 of index_list is the index name, and column 3 of index_info is the name of an
    // indexed column. Names that start with sqlite_autoindex_ are given by SQLite itself to the
    // indexes behind constraints, and they are passed over.
    for (const auto& index : readColumn("PRAGMA index_list(" + quoted(table) + ")", 2)) {
        if (index.starts_with("sqlite_autoindex_"))
            continue;
        std::vector<std::string> indexed;
        for (const auto& column : readColumn("PRAGMA index_info(" + quoted(index) + ")", 3))
            indexed.push_back(upperUtf8(column));
        // Both lists are sorted, so an index on (B, A) matches the columns A and B in either
        // order. Only the index's side is uppercased here, so the caller has to pass uppercase
        // names.
        std::sort(indexed.begin(), indexed.end());
        std::vector<std::string> wanted = columns;
        std::sort(wanted.begin(), wanted.end());
        if (indexed == wanted)
            return index;
    }
    return {};
}

void OdbcSession::setRole(const std::string& sql) {
    if (m_dialect == Dialect::Oracle) {
        // Oracle checks the role itself. The text carries the password: it is never cached.
        runDirect(sql);
        return;
    }
    const RoleRequest request = RoleRequest::parse(sql);
    // A request that needs no check succeeds here without a query to the database.
    if (!request.needsCheck)
        return;
    auto statement =
        start("SELECT orvan_set_role(:1, :2)", {}, Params().set("1", request.role).set("2", request.password),
              Translation::Action::Read, {});
    // The password stays bound in the cached statement's buffers only until it is given back.
    OdbcResultStream rows(shared_from_this(), std::move(statement), Translation::Action::Read, {});
    if (!rows.next() || rows.value(0).number() != 1)
        throw Error(Error::RoleNotGranted, "missing or invalid password for role '" + request.role + "'");
}

long long OdbcSession::runBlock(const Translation& translation, const Params& params) {
    // A block is one statement for Oracle: it succeeds as a whole or changes nothing.
    runDirect("SAVEPOINT orvan_block");
    long long changed = 0;
    try {
        // The three vectors run in parallel, entry i describing statement i, and the statements
        // share one set of parameters. Their counts add up: an insert of one row and an update of
        // three return 4.
        for (std::size_t i = 0; i < translation.statements.size(); ++i)
            changed += runToEnd(translation.statements[i], params, translation.actions[i],
                                translation.targetTables[i]);
    } catch (...) {
        if (isOpen()) {
            OdbcHandle undo(SQL_HANDLE_STMT, m_connection.get());
            // ROLLBACK TO undoes the work but leaves the savepoint in place, so the RELEASE after
            // it is needed to remove it.
            SQLExecDirect(undo.get(), sqlText("ROLLBACK TO orvan_block"), SQL_NTS);
            SQLExecDirect(undo.get(), sqlText("RELEASE orvan_block"), SQL_NTS);
        }
        throw;
    }
    // Outside a transaction SQLite opens one with SAVEPOINT, and this RELEASE commits it. Inside
    // an open transaction the block's work stays pending with the rest.
    runDirect("RELEASE orvan_block");
    return changed;
}

std::unique_ptr<RowStream> OdbcSession::query(const std::string& sql, const Params& params) {
    requireOpen();
    if (m_dialect == Dialect::Oracle) {
        // These give no rows, so execute() handles them and the caller gets an empty stream. Sent
        // through start() instead, a COMMIT would bypass m_inTransaction and a role's password
        // would end up in the cache as statement text.
        if (!transactionKeyword(sql).empty() || startsWithSetRole(sql)) {
            execute(sql, params);
            return std::make_unique<ResultStream>();
        }
        return std::make_unique<OdbcResultStream>(shared_from_this(),
                                                  start(sql, {}, params, Translation::Action::Read, {}),
                                                  Translation::Action::Read, std::string());
    }
    const auto translation = OracleDialect::translate(sql);
    // Commits, rollbacks, role requests and blocks are left to execute(); a block's change count
    // is dropped here, as a stream has no place for it.
    if (translation->kind != Translation::Kind::Statement) {
        execute(sql, params);
        return std::make_unique<ResultStream>();
    }
    auto statement = start(translation->statements[0], translation->quotedAliases, params,
                           translation->actions[0], translation->targetTables[0]);
    return std::make_unique<OdbcResultStream>(shared_from_this(), std::move(statement),
                                              translation->actions[0], translation->targetTables[0]);
}

long long OdbcSession::execute(const std::string& sql, const Params& params) {
    requireOpen();
    if (m_dialect == Dialect::Oracle) {
        // Oracle's text is not translated, so transaction words are recognised here. They have to
        // go through commit() and rollback(), which also reset m_inTransaction and turn autocommit
        // back on.
        const std::string keyword = transactionKeyword(sql);
        if (keyword == "COMMIT") {
            commit();
            return 0;
        }
        if (keyword == "ROLLBACK") {
            rollback();
            return 0;
        }
        if (startsWithSetRole(sql)) {
            setRole(sql);
            return 0;
        }
        return runToEnd(sql, params, Translation::Action::Other, {});
    }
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
        setRole(sql);
        return 0;
    case Translation::Kind::Statement:
        break;
    }
    return runToEnd(translation->statements[0], params, translation->actions[0],
                    translation->targetTables[0]);
}

std::vector<std::string> OdbcSession::parameterNames(const std::string& sql) const {
    // Both branches work from the text alone, so no open session is required.
    if (m_dialect == Dialect::Sqlite)
        return OracleDialect::translate(sql)->parameterNames;
    return distinctNames(markParameters(sql));
}

} // namespace engine::odbc
