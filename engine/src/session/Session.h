#pragma once

#include "engine/Connection.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

// The rows of one running statement, whatever driver runs it: read one at a time, typed on the way
// out, with Oracle's column names.
class RowStream {
public:
    virtual ~RowStream() = default;
    virtual int columnCount() const = 0;
    virtual const std::string& columnName(int column) const = 0;
    virtual bool next() = 0;
    virtual Value value(int column) const = 0;
    virtual std::vector<Value> row() const = 0;
    // The current row's values added at the end of out: a data set keeps thousands of rows in blocks
    // of its own, and the copy of a row vector per row is work of its own.
    virtual void appendRow(std::vector<Value>& out) const = 0;

protected:
    // Oracle's answers to reading off no row (ORA-01002) or past the select list (ORA-01007).
    static void requireRow(bool onRow);
    void checkColumn(bool onRow, int column) const;
};

// One database session behind a Connection and its handle: the embedded stand-in (ConnectionImpl)
// or an ODBC data source (OdbcSession). Both take Oracle-dialect text and Oracle's errors come out.
class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    virtual ~Session() = default;

    virtual bool isOpen() const = 0;
    virtual void requireOpen() const = 0; // Error(NotConnected) once closed or lost
    virtual Handle handle() const = 0;
    virtual const std::string& userName() const = 0;
    virtual const std::string& alias() const = 0;
    virtual void close() = 0;

    virtual bool inTransaction() const = 0;
    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    virtual std::unique_ptr<RowStream> query(const std::string& sql, const Params& params) = 0;
    virtual long long execute(const std::string& sql, const Params& params) = 0;
    virtual std::vector<std::string> parameterNames(const std::string& sql) const = 0;
};

// Opens the session the alias names: an ODBC data source for "odbc:..." aliases, the embedded
// stand-in otherwise.
std::shared_ptr<Session> openSession(const std::string& alias, const std::string& user,
                                     const std::string& password);

} // namespace engine
