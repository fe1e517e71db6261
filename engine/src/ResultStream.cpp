/*
 * Walks the rows of a SQLite statement that its creator has already stepped once, turning each
 * column into a Value. That first row waits as pending until next() is called; later calls step
 * the statement themselves. At the end of the rows, on a step error or on destruction, finish()
 * hands the statement back to the session, and a null m_statement then marks the stream as ended.
 */
#include "ResultStream.h"

#include "engine/Error.h"

#include "ConnectionImpl.h"
#include "ValueConversion.h"

namespace engine {

// The shape is held separately so that column names can still be read after finish() has given the
// statement away.
ResultStream::ResultStream(std::shared_ptr<ConnectionImpl> session,
                           std::unique_ptr<PreparedStatement> statement, bool firstRowReady,
                           Translation::Action action, std::string targetTable)
    : m_session(std::move(session))
    , m_statement(std::move(statement))
    , m_shape(m_statement->shape)
    , m_action(action)
    , m_targetTable(std::move(targetTable))
    , m_rowPending(firstRowReady) {
    if (!firstRowReady)
        finish();
}

ResultStream::~ResultStream() {
    finish();
}

void ResultStream::finish() {
    m_onRow = false;
    m_rowPending = false;
    if (m_statement)
        m_session->giveBack(std::move(m_statement));
}

const std::string& ResultStream::columnName(int column) const {
    if (column < 0 || column >= columnCount())
        throw Error(1007, "variable not in select list");
    return m_shape->columnNames[static_cast<std::size_t>(column)];
}

bool ResultStream::next() {
    if (m_rowPending) {
        m_rowPending = false;
        m_onRow = true;
        return true;
    }
    // Stepping a finished SQLite statement again could run the query from the start, so an ended
    // stream just keeps answering false.
    if (!m_statement) {
        m_onRow = false;
        return false;
    }
    m_session->requireOpen();
    const int rc = sqlite3_step(m_statement->handle);
    if (rc == SQLITE_ROW) {
        m_onRow = true;
        return true;
    }
    if (rc == SQLITE_DONE) {
        finish();
        return false;
    }
    // Built before finish(), because SQLite keeps its error details on the connection, where later
    // calls can replace them.
    Error error = m_session->errorOf(rc, m_action, m_targetTable);
    finish();
    throw error;
}

Value ResultStream::value(int column) const {
    checkColumn(m_onRow, column);
    return read(column);
}

Value ResultStream::read(int column) const {
    sqlite3_stmt* statement = m_statement->handle;
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return integerValue(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(statement, column));
    case SQLITE_NULL:
        return Value();
    default: {
        // The text is fetched before its byte count, so the count fits the UTF-8 form. A
        // zero-length blob yields a null pointer and becomes empty text.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const std::string_view view(text ? text : "",
                                    static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        // A date column may hold a date without its time part; any column may hold a stored date.
        if (isStoredDateTime(view) ||
            (m_shape->dateColumns[static_cast<std::size_t>(column)] && view.size() >= 10)) {
            DateTime dateTime;
            // Text that does not parse as a date falls through and is returned unchanged.
            if (DateTime::parseIso(view, dateTime))
                return Value(dateTime);
        }
        return Value(std::string(view));
    }
    }
}

std::vector<Value> ResultStream::row() const {
    std::vector<Value> values;
    values.reserve(static_cast<std::size_t>(columnCount()));
    appendRow(values);
    return values;
}

// Adds to whatever the vector already holds. The row check is made once here, so read() can skip
// it for each column.
void ResultStream::appendRow(std::vector<Value>& out) const {
    requireRow(m_onRow);
    const int columns = columnCount();
    for (int column = 0; column < columns; ++column)
        out.push_back(read(column));
}

} // namespace engine
