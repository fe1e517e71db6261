#pragma once

#include "engine/OracleDialect.h"
#include "engine/Value.h"

#include "session/Session.h"
#include "sqlite/StatementCache.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class ConnectionImpl;

// The rows of one running statement, read one at a time and typed on the way out. The first row
// has already been stepped when the stream is made, so that the statement's errors surface where
// it was run. The statement goes back to the session's cache as soon as the rows end.
class ResultStream : public RowStream {
public:
    ResultStream() = default; // no columns, no rows
    ResultStream(std::shared_ptr<ConnectionImpl> session, std::unique_ptr<PreparedStatement> statement,
                 bool firstRowReady, Translation::Action action, std::string targetTable);
    ResultStream(const ResultStream&) = delete;
    ResultStream& operator=(const ResultStream&) = delete;
    ~ResultStream() override;

    int columnCount() const override { return m_shape ? static_cast<int>(m_shape->columnNames.size()) : 0; }
    const std::string& columnName(int column) const override;
    bool next() override;
    Value value(int column) const override;
    std::vector<Value> row() const override;
    void appendRow(std::vector<Value>& out) const override;

private:
    void finish();
    Value read(int column) const; // of the current row; the caller has checked both

    std::shared_ptr<ConnectionImpl> m_session;
    std::unique_ptr<PreparedStatement> m_statement;
    std::shared_ptr<const StatementShape> m_shape;
    Translation::Action m_action = Translation::Action::Read;
    std::string m_targetTable;
    bool m_rowPending = false;
    bool m_onRow = false;
};

} // namespace engine
