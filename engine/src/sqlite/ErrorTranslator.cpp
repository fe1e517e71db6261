/*
 * Turns a failed SQLite call into the Error that Oracle would report, working mainly from the
 * message text. translateSqliteError gathers the message, the system errno and an index lookup
 * from an open database and hands them to translateSqliteMessage, which also works without a
 * database. That function tries its tests in a fixed order and the first match wins: messages
 * already in Oracle form, storage failures, locks, constraints, unknown names, malformed
 * statements, then limits. What matches none becomes an internal error carrying SQLite's text.
 * Physical names have "__" turned into "." before they reach a message.
 */
#include "sqlite/ErrorTranslator.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <set>
#include <vector>

namespace engine {

namespace {
// Accepts "ORA-", five digits, ": " and then the text, so "ORA-20001: No stock" gives 20001 and
// "No stock". The outputs are written only on success.
bool decodeOracleMessage(const std::string& message, int& code, std::string& text) {
    // The length test comes first because compare(9, ...) throws when the message is shorter than
    // 9 characters. Exactly 11 characters pass and give an empty text.
    if (message.size() < 11 || message.compare(0, 4, "ORA-") != 0 || message.compare(9, 2, ": ") != 0)
        return false;
    // With five digits confirmed, the stoi below can neither throw nor overflow.
    if (!std::all_of(message.begin() + 4, message.begin() + 9,
                     [](unsigned char c) { return std::isdigit(c); }))
        return false;
    code = std::stoi(message.substr(4, 5));
    text = message.substr(11);
    return true;
}

// An empty result means either that the prefix is absent or that nothing follows it. The callers
// treat both as no match and go on to their next test.
std::string afterPrefix(const std::string& message, const std::string& prefix) {
    return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : std::string();
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Yields at least one part, even for empty text, and keeps empty parts. Separators are matched
// from the left without overlap: "A___B" split at "__" gives "A" and "_B".
std::vector<std::string> splitList(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (auto at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    parts.push_back(text.substr(from));
    return parts;
}

// Collects one column of every row as text, with NULL read as "". A failed prepare gives an empty
// list rather than an error, so a failure here cannot hide the one being translated.
std::vector<std::string> readColumn(sqlite3* db, const std::string& sql, int column) {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            values.emplace_back(text ? text : "");
        }
    }
    // Reached after a failed prepare too, where the statement is still null and finalizing it does
    // nothing.
    sqlite3_finalize(statement);
    return values;
}

std::string quotedIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The unique index that a UNIQUE failure on these columns names, when it has a name of its own.
std::string uniqueIndexName(sqlite3* db, const std::string& table, const std::vector<std::string>& columns) {
    // Compared as sets, so an index on (B, A) matches a failure reported for A, B. The caller
    // passes the columns in upper case, and the indexed ones are raised to match below.
    const std::set<std::string> wanted(columns.begin(), columns.end());
    const auto indexes = readColumn(db, "PRAGMA index_list(" + quotedIdentifier(table) + ")", 1);
    for (const auto& index : indexes) {
        // SQLite makes up these names for UNIQUE and PRIMARY KEY constraints, so they would tell
        // the user nothing. Skipping them leads to the message that lists the columns instead.
        if (index.starts_with("sqlite_autoindex_"))
            continue;
        std::set<std::string> indexed;
        for (const auto& column : readColumn(db, "PRAGMA index_info(" + quotedIdentifier(index) + ")", 2))
            indexed.insert(upper(column));
        if (indexed == wanted)
            return index;
    }
    return {};
}

// The detail lists qualified columns, such as "ORVAN_PEC__LOTE.ID, ORVAN_PEC__LOTE.ANO". The
// columns belong to one table, so keeping the last table name read is enough.
Error uniqueViolation(const UniqueIndexLookup& uniqueIndexLookup, const std::string& detail) {
    std::string table;
    std::vector<std::string> columns;
    for (const auto& qualified : splitList(detail, ", ")) {
        const auto dot = qualified.find('.');
        table = qualified.substr(0, dot);
        columns.push_back(upper(qualified.substr(dot + 1)));
    }
    const std::string index = uniqueIndexLookup(table, columns);
    if (!index.empty()) {
        const std::string schema = oracleObjectName(table);
        const auto dot = schema.find('.');
        // The owner keeps its dot, ready to be put before an index name that has none: table
        // ORVAN_PEC__LOTE with index UK_LOTE gives ORVAN_PEC.UK_LOTE. An index named
        // ORVAN_PEC__UK_LOTE already carries its owner and is used as it is.
        const std::string owner = dot == std::string::npos ? std::string() : schema.substr(0, dot + 1);
        const std::string name = oracleObjectName(index);
        return Error(Error::UniqueConstraint,
                     "unique constraint (" + (name.find('.') == std::string::npos ? owner + name : name) +
                         ") violated");
    }
    std::string joined;
    for (const auto& column : columns)
        joined += (joined.empty() ? "" : ", ") + column;
    return Error(Error::UniqueConstraint,
                 "unique constraint (" + oracleObjectName(table) + ": " + joined + ") violated");
}

Error invalidIdentifier(const std::string& name) {
    // Built by appending: GCC 12 warns wrongly (-Wrestrict) on "\"" + name at -O2 and above.
    std::string text(1, '"');
    text += name;
    text += "\": invalid identifier";
    return Error(Error::InvalidIdentifier, text);
}

// Each part of the name is quoted separately: "ORVAN_PEC__LOTE.peso" becomes
// "ORVAN_PEC"."LOTE"."PESO".
Error notNullViolation(const std::string& detail) {
    const auto dot = detail.find('.');
    const std::string table = oracleObjectName(detail.substr(0, dot));
    std::string quoted;
    for (const auto& part : splitList(table, "."))
        quoted += "\"" + part + "\".";
    return Error(Error::CannotInsertNull,
                 "cannot insert NULL into (" + quoted + "\"" + upper(detail.substr(dot + 1)) + "\")");
}
// A statement past one of the stand-in database's limits: valid, but to be written smaller. Oracle's
// own error where Oracle has one for the limit, otherwise one that names the limit and its figure.
std::optional<Error> limitError(const std::string& message) {
    // The specific messages must be tested before the general "too many " near the end, which
    // would otherwise swallow them.
    auto refused = [&](const std::string& limit) {
        return Error(Error::UnsupportedSyntax,
                     "invalid SQL statement: " + limit + " is beyond the stand-in's limit (" + message + ")");
    };
    if (message == "parser stack overflow")
        return refused("expressions nested too deeply for the database (function calls nested about 30 "
                       "deep, parentheses about 100 deep)");
    if (message.starts_with("Expression tree is too large"))
        return refused(
            "expressions nested too deeply for the database (an expression tree deeper than 1000)");
    if (message.starts_with("too many arguments on function "))
        return Error(939, "too many arguments for function (" + message.substr(31) +
                              ": the stand-in takes at most 127)");
    if (message == "too many columns in result set" || message.starts_with("too many columns on "))
        return Error(1792, "maximum number of columns in a table or view is 1000 (" + message + ")");
    if (message == "too many SQL variables")
        return refused("more than 32766 bind values");
    if (message == "too many terms in compound SELECT")
        return refused("more than 500 queries joined by UNION, INTERSECT or MINUS");
    // Cuts out the figure between the 8 characters of "at most " and the 17 of " tables in a
    // join": from "at most 64 tables in a join", 27 characters long, 2 remain, "64".
    if (message.starts_with("at most ") && message.ends_with(" tables in a join"))
        return refused("a join of more than " + message.substr(8, message.size() - 8 - 17) + " tables");
    if (message == "LIKE or GLOB pattern too complex")
        return refused("a LIKE pattern longer than 50000 bytes");
    if (message.starts_with("too many ") || message == "statement too long" ||
        message == "string or blob too big")
        return refused("a statement this large");
    return std::nullopt;
}
// A write the disk or the file system refused, as the server names it: a table that cannot grow, or
// a database open for read-only access. `systemErrno` is the failing system call's, when known.
std::optional<Error> storageError(int resultCode, int systemErrno, const std::string& targetTable) {
    // Extended result codes keep the primary code in their low byte: SQLITE_IOERR_WRITE is 778,
    // and 778 & 0xFF is 10, SQLITE_IOERR.
    const int primary = resultCode & 0xFF;
    // SQLITE_FULL is proof enough by itself. The I/O and open errors have many causes, so they
    // count as lack of space only when the errno says so.
    const bool noSpace =
        primary == SQLITE_FULL || ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) &&
                                   (systemErrno == ENOSPC || systemErrno == EDQUOT || systemErrno == EFBIG));
    if (noSpace)
        return Error(Error::CannotExtendTable,
                     "unable to extend table" + (targetTable.empty() ? std::string() : " " + targetTable) +
                         " (no space left for the database: its file system is full)");
    // Tested before the plain SQLITE_READONLY below, so that a read-only mount is named as the
    // cause when the errno shows it.
    if (systemErrno == EROFS &&
        (primary == SQLITE_READONLY || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN))
        return Error(Error::ReadOnlyDatabase, "database or pluggable database open for read-only access "
                                              "(the database's file system is mounted read-only)");
    if (primary == SQLITE_READONLY)
        return Error(Error::ReadOnlyDatabase,
                     "database or pluggable database open for read-only access (the database file cannot "
                     "be written)");
    return std::nullopt;
}
// The errno behind the last I/O failure. SQLite keeps it for the database only where it was still at hand
// (opening a file); a write that failed in the log leaves it with the log's file.
int systemErrnoOf(sqlite3* db) {
    if (const int systemErrno = sqlite3_system_errno(db))
        return systemErrno;
    int fileErrno = 0;
    sqlite3_file* log = nullptr;
    // The file control on the database reaches the main file, so the log's own method is called
    // directly. Its pMethods is null while the log is not open, and a zero errno there moves on to
    // the main file.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log &&
        log->pMethods && log->pMethods->xFileControl(log, SQLITE_FCNTL_LAST_ERRNO, &fileErrno) == SQLITE_OK &&
        fileErrno)
        return fileErrno;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &fileErrno) == SQLITE_OK)
        return fileErrno;
    return 0;
}
} // namespace

// Each "__" becomes a dot, and a name without one comes back unchanged.
std::string oracleObjectName(const std::string& physicalName) {
    std::string name;
    for (const auto& part : splitList(physicalName, "__"))
        name += (name.empty() ? "" : ".") + part;
    return name;
}

// Call this before anything else uses the connection, since the next SQLite call may replace the
// message.
Error translateSqliteError(sqlite3* db, int resultCode, Translation::Action action,
                           const std::string& targetTable) {
    return translateSqliteMessage(
        sqlite3_errmsg(db), resultCode, action, targetTable,
        [db](const std::string& table, const std::vector<std::string>& columns) {
            return uniqueIndexName(db, table, columns);
        },
        systemErrnoOf(db));
}

Error translateSqliteMessage(const std::string& message, int resultCode, Translation::Action action,
                             const std::string& targetTable, const UniqueIndexLookup& uniqueIndexLookup,
                             int systemErrno) {
    const int primary = resultCode & 0xFF;
    int code = 0;
    std::string text;
    // Comes before every test of the result code, so an error raised by stored code keeps its own
    // number whichever code SQLite returned with it.
    if (decodeOracleMessage(message, code, text))
        return Error(code, text);
    if (auto storage = storageError(resultCode, systemErrno, targetTable))
        return *storage;

    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return Error(Error::ResourceBusy,
                     "resource busy and acquire with NOWAIT specified or timeout expired (the database is "
                     "locked by another session)");
    // A constraint message that matches none of these forms falls through to the tests below and
    // normally ends as the internal error.
    if (primary == SQLITE_CONSTRAINT) {
        if (const auto detail = afterPrefix(message, "UNIQUE constraint failed: "); !detail.empty())
            return uniqueViolation(uniqueIndexLookup, detail);
        if (const auto detail = afterPrefix(message, "NOT NULL constraint failed: "); !detail.empty())
            return notNullViolation(detail);
        if (const auto detail = afterPrefix(message, "CHECK constraint failed: "); !detail.empty())
            return Error(Error::CheckConstraint,
                         "check constraint (" + oracleObjectName(detail) + ") violated");
        // Either sign is enough: the extended code, or the message when a client passes on just
        // the primary code.
        if (resultCode == SQLITE_CONSTRAINT_FOREIGNKEY || message == "FOREIGN KEY constraint failed") {
            // SQLite does not say which key failed; the statement's kind tells the direction.
            const std::string constraint = "integrity constraint (" + targetTable + ") violated - ";
            if (action == Translation::Action::Delete)
                return Error(Error::IntegrityChildFound, constraint + "child record found");
            return Error(Error::IntegrityParentMissing, constraint + "parent key not found");
        }
    }
    if (const auto column = afterPrefix(message, "no such column: "); !column.empty())
        return invalidIdentifier(upper(column));
    if (const auto function = afterPrefix(message, "no such function: "); !function.empty())
        return invalidIdentifier(oracleObjectName(upper(function)));
    if (const auto table = afterPrefix(message, "no such table: "); !table.empty())
        return Error(Error::TableNotFound,
                     "table or view does not exist (" + oracleObjectName(upper(table)) + ")");
    // Names and columns the semantic pass could not judge (a FROM item it does not read) and SQLite did.
    if (message.starts_with("ambiguous column name: "))
        return Error(918, "column ambiguously defined (" + upper(message.substr(23)) + ")");
    if (message.find("ORDER BY term out of range") != std::string::npos)
        return Error(1785, "ORDER BY item must be the number of a SELECT-list expression");
    if (message.find("do not have the same number of result columns") != std::string::npos)
        return Error(1789, "query block has incorrect number of result columns");
    if (message.starts_with("wrong number of arguments to function "))
        return Error(909, "invalid number of arguments (" + message.substr(38) + ")");
    if (message.find("syntax error") != std::string::npos || message.starts_with("incomplete input"))
        return Error(Error::UnsupportedSyntax, "invalid SQL statement (" + message + ")");
    // Kept after the other message tests because its "too many " prefix is broad.
    if (auto limit = limitError(message))
        return *limit;
    return Error(Error::Internal, "internal error code, arguments: [" + message + "]");
}

} // namespace engine
