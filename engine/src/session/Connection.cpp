/*
 * Gives callers one connection type over whichever session the alias opened, and passes their
 * calls on to it. Transaction calls and statements first go through liveSession, which throws when
 * there is no usable session, while the plain state queries answer false, null or empty instead. A
 * query's rows come back through a cursor around the session's row stream, and fetchAll reads such
 * a cursor to its end. Copies share one session, but only an owning connection may end it.
 */
#include "engine/Connection.h"
#include "engine/OracleDialect.h"

#include "core/UnicodeCase.h"
#include "session/HandleRegistry.h"
#include "session/Session.h"

namespace engine {

namespace {
// Both set and find go through this key, so a value set as ":id" is found as "ID". Only one
// leading colon is dropped.
std::string parameterKey(const std::string& name) {
    return upperUtf8(!name.empty() && name[0] == ':' ? std::string_view(name).substr(1)
                                                     : std::string_view(name));
}

Session& liveSession(const std::shared_ptr<Session>& impl) {
    if (!impl)
        throw Error(Error::NotConnected, "not connected to ORACLE");
    impl->requireOpen();
    return *impl;
}
} // namespace

Params& Params::set(const std::string& name, Value value) {
    m_values[parameterKey(name)] = std::move(value);
    return *this;
}

// The result points into this object's own storage, so it must not outlive the Params; nullptr
// means that the name was never set.
const Value* Params::find(const std::string& name) const {
    const auto found = m_values.find(parameterKey(name));
    return found == m_values.end() ? nullptr : &found->second;
}

struct Cursor::State {
    std::unique_ptr<RowStream> stream;
};

Cursor::Cursor(std::unique_ptr<State> state)
    : m_state(std::move(state)) {}
// These are defaulted here because destroying the state needs its complete type. A moved-from
// cursor has no state left and must not be read.
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;
Cursor::~Cursor() = default;

int Cursor::columnCount() const {
    return m_state->stream->columnCount();
}
const std::string& Cursor::columnName(int column) const {
    return m_state->stream->columnName(column);
}
bool Cursor::next() {
    return m_state->stream->next();
}
Value Cursor::value(int column) const {
    return m_state->stream->value(column);
}
std::vector<Value> Cursor::row() const {
    return m_state->stream->row();
}
void Cursor::appendRow(std::vector<Value>& out) const {
    m_state->stream->appendRow(out);
}

// Case is ignored and the first match wins when two columns share a name; -1 means none matched.
int ResultSet::columnIndex(const std::string& name) const {
    const std::string wanted = upperUtf8(name);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (upperUtf8(columns[i]) == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

Connection::Connection() = default;

Connection::Connection(std::shared_ptr<Session> impl, bool owner)
    : m_impl(std::move(impl))
    , m_owner(owner) {}

Connection Connection::open(const std::string& alias, const std::string& user, const std::string& password) {
    auto session = openSession(alias, user, password);
    // Owning copies share this pointer; when the last of them goes, the session ends, whatever
    // adopted copies still hold (they then report "not connected").
    std::shared_ptr<Session> owner(session.get(), [session](Session* impl) { impl->close(); });
    return Connection(std::move(owner), true);
}

// The registry hands out the session's inner pointer, not the owner's, so an adopted connection
// keeps the object in memory without delaying its close.
Connection Connection::adopt(Handle handle) {
    auto session = HandleRegistry::instance().find(handle);
    if (!session || !session->isOpen())
        throw Error(Error::ForeignHandle, "Database handle owned by a different session");
    return Connection(std::move(session), false);
}

bool Connection::isOpen() const {
    return m_impl && m_impl->isOpen();
}

Handle Connection::handle() const {
    return isOpen() ? m_impl->handle() : nullptr;
}

std::string Connection::userName() const {
    return isOpen() ? m_impl->userName() : std::string();
}

// Unlike the user name, the alias can still be read after the session has closed, until this
// connection lets go of it.
std::string Connection::alias() const {
    return m_impl ? m_impl->alias() : std::string();
}

// Closing an owner ends the session for every copy; an adopted connection only drops its
// reference. Dropping the last owning pointer calls the session's close again, so that must
// tolerate a repeat.
void Connection::close() {
    if (m_impl && m_owner)
        m_impl->close();
    m_impl.reset();
}

bool Connection::inTransaction() const {
    return isOpen() && m_impl->inTransaction();
}
void Connection::startTransaction() {
    liveSession(m_impl).startTransaction();
}
void Connection::commit() {
    liveSession(m_impl).commit();
}
void Connection::rollback() {
    liveSession(m_impl).rollback();
}

Cursor Connection::query(const std::string& sql, const Params& params) const {
    auto state = std::make_unique<Cursor::State>();
    state->stream = liveSession(m_impl).query(sql, params);
    return Cursor(std::move(state));
}

ResultSet Connection::fetchAll(const std::string& sql, const Params& params) const {
    Cursor cursor = query(sql, params);
    ResultSet result;
    // Names are taken before the first row, so an empty result still has its columns.
    for (int i = 0; i < cursor.columnCount(); ++i)
        result.columns.push_back(cursor.columnName(i));
    while (cursor.next())
        result.rows.push_back(cursor.row());
    return result;
}

long long Connection::execute(const std::string& sql, const Params& params) const {
    return liveSession(m_impl).execute(sql, params);
}

std::vector<std::string> Connection::parameterNames(const std::string& sql) const {
    if (sql.find_first_not_of(" \t\r\n") == std::string::npos)
        return {};
    // Without a session the names are those the Oracle text itself uses.
    if (!isOpen())
        return OracleDialect::translate(sql)->parameterNames;
    return m_impl->parameterNames(sql);
}

} // namespace engine
