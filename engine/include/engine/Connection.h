#pragma once

#include "engine/Error.h"
#include "engine/Export.h"
#include "engine/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Session;

// Named parameters of one statement. Names compare without regard to case ("EMPRESA" is
// ":empresa"); a name that occurs several times in the text takes its one value everywhere.
class ENGINE_EXPORT Params {
public:
    Params& set(const std::string& name, Value value);
    const Value* find(const std::string& name) const; // nullptr when never set
    bool empty() const { return m_values.empty(); }
    const std::map<std::string, Value>& values() const { return m_values; } // keys upper-case

private:
    std::map<std::string, Value> m_values;
};

// A result fully or partly read: column names as Oracle gives them (unquoted identifiers upper-case,
// quoted ones as written) and typed values. A Cursor steps through the rows without copying them all.
class ENGINE_EXPORT Cursor {
public:
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) noexcept;
    ~Cursor();

    int columnCount() const;
    const std::string& columnName(int column) const;
    bool next();                    // moves to the next row; false at the end
    Value value(int column) const;  // of the current row
    std::vector<Value> row() const; // the current row
    // The current row's values added at the end of out (a caller keeping many rows in blocks of its
    // own saves a vector per row). ORA-01002 off a row.
    void appendRow(std::vector<Value>& out) const;

private:
    friend class Connection;
    struct State;
    explicit Cursor(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// A whole result held in memory.
struct ENGINE_EXPORT ResultSet {
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
    int columnIndex(const std::string& name) const; // case-insensitive; -1 when absent
};

// An opaque connection handle that another shared library in the same process may adopt.
// It is only ever compared against the engine's table of live connections, never dereferenced
// before that check.
using Handle = void*;

// One database session: opened with an alias and a login, or adopted from a handle that the
// engine itself gave out. Oracle-dialect SQL goes in; the embedded driver adapts it to the stand-in
// server, an ODBC data source gets it as its dialect needs it (see Settings).
// Copies share the session; the session ends when the last owning copy closes it or goes away.
class ENGINE_EXPORT Connection {
public:
    // Opens the database the alias names (see Settings) and checks the login.
    // Throws Error(InvalidLogin) for a wrong user or password.
    static Connection open(const std::string& alias, const std::string& user, const std::string& password);
    // Adopts a handle given out by handle(). Throws Error(ForeignHandle,
    // "Database handle owned by a different session") for anything the engine did not open or has closed.
    static Connection adopt(Handle handle);

    Connection(); // not connected
    bool isOpen() const;
    Handle handle() const;        // nullptr when not connected
    std::string userName() const; // the login, upper-case, as Oracle's USER gives it
    std::string alias() const;
    void close(); // ends the session for every copy (adopted copies only detach: see below)

    bool inTransaction() const;
    void startTransaction();
    void commit();
    void rollback();

    // Runs one statement (or an anonymous begin ... end; block) and returns the rows it produced.
    Cursor query(const std::string& sql, const Params& params = {}) const;
    ResultSet fetchAll(const std::string& sql, const Params& params = {}) const;
    // Runs a statement that returns no rows; gives the number of rows changed.
    long long execute(const std::string& sql, const Params& params = {}) const;

    // The parameter names the statement uses, in order of first use, upper-case.
    std::vector<std::string> parameterNames(const std::string& sql) const;

    bool operator==(const Connection& other) const { return m_impl == other.m_impl; }

private:
    explicit Connection(std::shared_ptr<Session> impl, bool owner);
    std::shared_ptr<Session> m_impl;
    bool m_owner = false; // an adopted connection detaches on close instead of ending the session
};

} // namespace engine
