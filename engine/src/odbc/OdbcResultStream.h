#pragma once

#include "engine/OracleDialect.h"

#include "odbc/OdbcStatement.h"
#include "session/Session.h"

#include <memory>

namespace engine::odbc {

class OdbcSession;

// The rows of a statement run through ODBC. Each row is read whole when it is fetched (drivers need
// not give columns out of order); the first row is fetched when the stream is made, so that the
// statement's errors surface where it was run. The statement goes back to the cache when rows end.
class OdbcResultStream : public RowStream {
public:
    OdbcResultStream(std::shared_ptr<OdbcSession> session, std::unique_ptr<OdbcStatement> statement,
                     Translation::Action action, std::string targetTable);
    ~OdbcResultStream() override;

    int columnCount() const override { return static_cast<int>(m_columns.size()); }
    const std::string& columnName(int column) const override;
    bool next() override;
    Value value(int column) const override;
    std::vector<Value> row() const override;
    void appendRow(std::vector<Value>& out) const override;

private:
    bool fetch();
    void finish();

    std::shared_ptr<OdbcSession> m_session;
    std::unique_ptr<OdbcStatement> m_statement;
    std::vector<ResultColumn> m_columns;
    Translation::Action m_action;
    std::string m_targetTable;
    std::vector<Value> m_row;
    bool m_rowPending = false;
    bool m_onRow = false;
};

} // namespace engine::odbc
