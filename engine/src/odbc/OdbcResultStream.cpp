/*
 * Reads the rows of an executed statement and turns their columns into engine Values. The
 * constructor describes the columns once and fetches the first row; next() hands that row out
 * first and then fetches one row per call. The column kind chosen by describe() decides how
 * readValue() asks the driver for the data. When the rows run out, a read fails or the stream is
 * destroyed, finish() gives the statement back to the session, and a null m_statement marks the
 * stream as ended.
 */
#include "odbc/OdbcResultStream.h"

#include "engine/Error.h"

#include "core/UnicodeCase.h"
#include "odbc/OdbcSession.h"
#include "sqlite/ValueConversion.h"

#include <algorithm>
#include <charconv>

namespace engine::odbc {

namespace {
bool isNumericType(SQLSMALLINT type) {
    switch (type) {
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE:
    case SQL_BIGINT:
    case SQL_TINYINT:
        return true;
    default:
        return false;
    }
}

bool isDateType(SQLSMALLINT type) {
    return type == SQL_TYPE_DATE || type == SQL_TYPE_TIMESTAMP || type == SQL_DATE || type == SQL_TIMESTAMP;
}

// SQLite's affinity rule for a declared type: neither text, blob nor real-named is numeric. A
// column declared NUMBER(10) holds numbers even where the driver reports it as text.
bool hasNumericAffinity(std::string declared) {
    declared = upperUtf8(declared);
    // "INT" is looked for first, as in SQLite's own rule, so it wins over the textual names below.
    // An empty declared type counts as not numeric. DATE and TIME are additions to SQLite's list
    // and keep TIMESTAMP columns out of the numeric kind too.
    if (declared.empty() || declared.find("INT") != std::string::npos)
        return !declared.empty();
    for (const char* textual : {"CHAR", "CLOB", "TEXT", "BLOB", "DATE", "TIME"}) {
        if (declared.find(textual) != std::string::npos)
            return false;
    }
    return true;
}

std::string oracleColumnName(const std::string& name, Dialect dialect,
                             const std::vector<std::string>& quotedAliases) {
    // On SQLite an unquoted alias total becomes TOTAL, as Oracle would name it, while a name found
    // in quotedAliases keeps its spelling.
    if (dialect == Dialect::Oracle ||
        std::find(quotedAliases.begin(), quotedAliases.end(), name) != quotedAliases.end())
        return name;
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return upper;
}

bool parseNumber(const std::string& text, double& number) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, number);
    // The whole text has to be consumed, so "12a" is no number and stays text. from_chars ignores
    // the locale, so the decimal sign is a point.
    return error == std::errc() && at == end && !text.empty();
}

std::vector<ResultColumn> describe(SQLHSTMT statement, Dialect dialect,
                                   const std::vector<std::string>& quotedAliases) {
    SQLSMALLINT count = 0;
    SQLNumResultCols(statement, &count);
    std::vector<ResultColumn> columns;
    // ODBC numbers columns from 1. A statement without a result set has a count of 0, so the loop
    // does not run and the constructor gets an empty list.
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(std::max<SQLSMALLINT>(count, 0)); ++i) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(statement, i, name, sizeof name, &nameLength, &type, &size, &digits, &nullable);
        ResultColumn column;
        column.name = oracleColumnName(reinterpret_cast<const char*>(name), dialect, quotedAliases);
        if (isNumericType(type)) {
            column.kind = ColumnKind::Number;
        } else if (isDateType(type)) {
            column.kind = ColumnKind::DateTime;
        } else if (dialect == Dialect::Sqlite) {
            SQLCHAR declared[128] = {};
            SQLSMALLINT declaredLength = 0;
            SQLColAttribute(statement, i, SQL_DESC_TYPE_NAME, declared, sizeof declared, &declaredLength,
                            nullptr);
            if (hasNumericAffinity(reinterpret_cast<const char*>(declared)))
                column.kind = ColumnKind::NumericAffinity;
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

// One value of the current row; false when the driver refuses it.
bool readValue(SQLHSTMT statement, SQLUSMALLINT position, ColumnKind kind, Value& value) {
    SQLLEN indicator = 0;
    if (kind == ColumnKind::Number) {
        double number = 0;
        if (!succeeded(SQLGetData(statement, position, SQL_C_DOUBLE, &number, sizeof number, &indicator)))
            return false;
        value = indicator == SQL_NULL_DATA ? Value() : Value(number);
        return true;
    }
    if (kind == ColumnKind::DateTime) {
        SQL_TIMESTAMP_STRUCT stamp{};
        if (!succeeded(
                SQLGetData(statement, position, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp, &indicator)))
            return false;
        value =
            indicator == SQL_NULL_DATA
                ? Value()
                : Value(DateTime{stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second});
        return true;
    }
    // Long texts arrive in pieces; each piece but the last fills the buffer less its terminator.
    std::string text;
    char buffer[4096];
    for (;;) {
        // A text of 5000 bytes comes as 4095 bytes with SQL_SUCCESS_WITH_INFO and then 905 with
        // SQL_SUCCESS, where the indicator holds the length that was still left.
        const SQLRETURN rc = SQLGetData(statement, position, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!succeeded(rc))
            return false;
        if (indicator == SQL_NULL_DATA) {
            value = Value();
            return true;
        }
        const bool whole = rc == SQL_SUCCESS;
        text.append(buffer, whole && indicator != SQL_NO_TOTAL ? static_cast<std::size_t>(indicator)
                                                               : sizeof buffer - 1);
        if (whole)
            break;
    }
    double number = 0;
    DateTime dateTime;
    // Text from a column of numeric affinity becomes a number if it parses in full. Failing that,
    // text in the stored date form becomes a DateTime, whatever type the column declares, and the
    // rest stays text.
    if (kind == ColumnKind::NumericAffinity && parseNumber(text, number))
        value = Value(number);
    else if (isStoredDateTime(text) && parseStoredDateTime(text, dateTime))
        value = Value(dateTime);
    else
        value = Value(std::move(text));
    return true;
}
} // namespace

OdbcResultStream::OdbcResultStream(std::shared_ptr<OdbcSession> session,
                                   std::unique_ptr<OdbcStatement> statement, Translation::Action action,
                                   std::string targetTable)
    : m_session(std::move(session))
    , m_statement(std::move(statement))
    , m_action(action)
    , m_targetTable(std::move(targetTable)) {
    m_columns = describe(m_statement->handle.get(), m_session->dialect(), m_statement->quotedAliases);
    // A statement without columns, such as an INSERT, has nothing more to give and goes back right
    // away; next() then returns false.
    if (m_columns.empty()) {
        finish();
        return;
    }
    // If this first fetch throws, the destructor does not run, so it matters that fetch() calls
    // finish() itself before it throws.
    m_rowPending = fetch();
}

OdbcResultStream::~OdbcResultStream() {
    finish();
}

void OdbcResultStream::finish() {
    m_onRow = false;
    m_rowPending = false;
    // The move leaves m_statement null, so a second call, for instance from the destructor after
    // the last row, does not give the statement back again.
    if (m_statement)
        m_session->giveBack(std::move(m_statement));
}

bool OdbcResultStream::fetch() {
    SQLHSTMT handle = m_statement->handle.get();
    const SQLRETURN rc = SQLFetch(handle);
    if (rc == SQL_NO_DATA) {
        finish();
        return false;
    }
    bool read = succeeded(rc);
    m_row.assign(m_columns.size(), Value());
    for (std::size_t i = 0; read && i < m_columns.size(); ++i)
        read = readValue(handle, static_cast<SQLUSMALLINT>(i + 1), m_columns[i].kind, m_row[i]);
    if (!read) {
        // The error is built before finish(), because giving the statement back makes further
        // calls on the handle, and those replace its diagnostics.
        Error error = m_session->errorOf(m_statement->handle, m_action, m_targetTable);
        finish();
        throw error;
    }
    return true;
}

const std::string& OdbcResultStream::columnName(int column) const {
    if (column < 0 || column >= columnCount())
        throw Error(1007, "variable not in select list");
    return m_columns[static_cast<std::size_t>(column)].name;
}

bool OdbcResultStream::next() {
    // The row fetched by the constructor is only marked as current here, with no new fetch and no
    // check that the session is still open.
    if (m_rowPending) {
        m_rowPending = false;
        m_onRow = true;
        return true;
    }
    if (!m_statement) {
        m_onRow = false;
        return false;
    }
    m_session->requireOpen();
    m_onRow = fetch();
    return m_onRow;
}

Value OdbcResultStream::value(int column) const {
    checkColumn(m_onRow, column);
    return m_row[static_cast<std::size_t>(column)];
}

std::vector<Value> OdbcResultStream::row() const {
    requireRow(m_onRow);
    return m_row;
}

void OdbcResultStream::appendRow(std::vector<Value>& out) const {
    requireRow(m_onRow);
    out.insert(out.end(), m_row.begin(), m_row.end());
}

} // namespace engine::odbc
