#include "sqlite/ResultStream.h"

#include "engine/Error.h"

#include "sqlite/ConnectionImpl.h"
#include "sqlite/ValueConversion.h"

#include <string_view>
#include <utility>
#include <vector>

namespace engine {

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
    if (!m_statement) {
        m_onRow = false;
        return false;
    }
    m_session->requireOpen();
    const int rc = m_session->step(*m_statement);
    if (rc == SQLITE_ROW) {
        m_onRow = true;
        return true;
    }
    if (rc == SQLITE_DONE) {
        finish();
        return false;
    }
    Error error = m_session->errorOf(rc, m_action, m_targetTable);
    finish();
    throw error;
}

Value ResultStream::value(int column) const {
    checkColumn(m_onRow, column);
    return read(column);
}

namespace {

// The cell at `column` of the current row, handed to `make` as the arguments of the value it becomes:
// the reader of one value returns it, the reader of a row builds it in the row's own place, so that
// a text is copied once, from SQLite's buffer into the value, and nothing is moved after.
template <typename Make>
decltype(auto) typedCell(sqlite3_stmt* statement, const std::vector<bool>& dateColumns, LongNumbers& numbers,
                         int column, Make&& make) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return make(integerValue(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(statement, column);
        if (const auto digits = numbers.empty() ? std::nullopt : numbers.find(number))
            return make(numberValue(*digits));
        return make(number);
    }
    case SQLITE_NULL:
        return make();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const std::string_view view(text ? text : "",
                                    static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        // A date column may hold a date without its time part; any column may hold a stored date.
        if (isStoredDateTime(view) || (dateColumns[static_cast<std::size_t>(column)] && view.size() >= 10)) {
            DateTime dateTime;
            if (DateTime::parseIso(view, dateTime))
                return make(dateTime);
        }
        return make(view);
    }
    }
}

} // namespace

Value ResultStream::read(int column) const {
    return typedCell(
        m_statement->handle, m_shape->dateColumns, m_session->longNumbers(), column,
        [](auto&&... arguments) { return Value(std::forward<decltype(arguments)>(arguments)...); });
}

std::vector<Value> ResultStream::row() const {
    std::vector<Value> values;
    values.reserve(static_cast<std::size_t>(columnCount()));
    appendRow(values);
    return values;
}

void ResultStream::appendRow(std::vector<Value>& out) const {
    requireRow(m_onRow);
    const int columns = columnCount();
    const auto emplace = [&out](auto&&... arguments) {
        out.emplace_back(std::forward<decltype(arguments)>(arguments)...);
    };
    for (int column = 0; column < columns; ++column)
        typedCell(m_statement->handle, m_shape->dateColumns, m_session->longNumbers(), column, emplace);
}

} // namespace engine
