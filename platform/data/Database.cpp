/*
 * Keeps a process-wide table of databases by name and, for each database, one engine connection
 * with the list of queries open on it. A query finds its database by name, asks it for
 * connection(), which connects on demand, and stays on the list until it closes. Closing the
 * database closes those queries first and the connection after them. The same close() runs on
 * destruction and before another handle is taken over.
 */
#include "platform/data/Database.h"

#include "platform/core/Exception.h"
#include "platform/core/NameKey.h"
#include "platform/data/Query.h"

#include <QHash>

#include <algorithm>

namespace platform::data {

namespace {

// The default session: database components by name. Names are matched without regard to case, as
// the desktop engine matches them.
QHash<QString, Database*>& registry() {
    static QHash<QString, Database*> databases;
    return databases;
}

QString registryKey(const QString& name) {
    return nameKey(name);
}

} // namespace

Database::Database(QObject* parent)
    : QObject(parent) {}

Database::~Database() {
    close();
    auto& databases = registry();
    const QString key = registryKey(m_databaseName);
    // A component refused as a duplicate still carries the name, so the entry goes only if it
    // points to this object.
    if (!key.isEmpty() && databases.value(key) == this)
        databases.remove(key);
}

void Database::setDatabaseName(const QString& name) {
    auto& databases = registry();
    const QString oldKey = registryKey(m_databaseName);
    if (!oldKey.isEmpty() && databases.value(oldKey) == this)
        databases.remove(oldKey);
    m_databaseName = name;
    const QString key = registryKey(name);
    // An empty name leaves the component unregistered, so findByName() cannot return it.
    if (key.isEmpty())
        return;
    if (Database* other = databases.value(key); other && other != this)
        throw platform::Exception(QStringLiteral("Duplicate database name '%1'").arg(name).toStdString());
    databases.insert(key, this);
}

Database* Database::findByName(const QString& databaseName) {
    return registry().value(registryKey(databaseName), nullptr);
}

void Database::setParams(const QStringList& lines) {
    if (connected())
        throw platform::Exception("Cannot perform this operation on an open database");
    m_params = lines;
}

QString Database::paramValue(const QString& name) const {
    const QString wanted = name.trimmed();
    for (const QString& line : m_params) {
        // Only the first '=' separates: "SERVER NAME=a=b" gives "a=b". The name is trimmed, the
        // value is not.
        const qsizetype equals = line.indexOf(u'=');
        const QString lineName = equals < 0 ? line : line.left(equals);
        if (lineName.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return equals < 0 ? QString() : line.mid(equals + 1);
    }
    return QString();
}

void Database::setHandle(engine::Handle handle) {
    if (handle == nullptr) {
        close();
        return;
    }
    // Validate before letting go of the current connection: a refused handle leaves things as they were.
    engine::Connection adopted = engine::Connection::adopt(handle);
    // close() resets m_adopted to false, so the flag can only be set after it.
    close();
    m_connection = std::move(adopted);
    m_adopted = true;
}

engine::Handle Database::handle() const {
    return m_connection.handle();
}

bool Database::connected() const {
    return m_connection.isOpen();
}

void Database::open() {
    if (connected())
        return;
    // A connection of our own; the login prompt is never shown, the parameter list is the login.
    engine::Connection own = engine::Connection::open(paramValue(QStringLiteral("SERVER NAME")).toStdString(),
                                                      paramValue(QStringLiteral("USER NAME")).toStdString(),
                                                      paramValue(QStringLiteral("PASSWORD")).toStdString());
    // In place before the handler runs, so that connection() called from the handler finds it open
    // and does not connect again.
    m_connection = std::move(own);
    m_adopted = false;
    if (!m_afterConnect)
        return;
    try {
        m_afterConnect(*this);
    } catch (...) {
        m_connection.close();
        m_connection = engine::Connection();
        throw;
    }
}

void Database::close() {
    closeDataSets();
    // An adopted connection belongs to the host: closing our copy only detaches it.
    m_connection.close();
    m_connection = engine::Connection();
    m_adopted = false;
}

void Database::closeDataSets() {
    // Iterates over a copy: the close() of an open query calls detach(), which erases it from
    // m_queries.
    const std::vector<Query*> open = m_queries;
    for (Query* query : open)
        query->close();
}

bool Database::inTransaction() const {
    // Asking must not connect, hence the member and not connection(), which would open the
    // database.
    return connected() && m_connection.inTransaction();
}

void Database::startTransaction() {
    connection().startTransaction();
}

void Database::commit() {
    connection().commit();
}

void Database::rollback() {
    connection().rollback();
}

engine::Connection& Database::connection() {
    // When connecting or the after-connect handler fails, the exception leaves here, before the
    // caller gets a connection to use.
    open();
    return m_connection;
}

void Database::attach(Query* query) {
    if (std::find(m_queries.begin(), m_queries.end(), query) == m_queries.end())
        m_queries.push_back(query);
}

void Database::detach(Query* query) {
    std::erase(m_queries, query);
}

} // namespace platform::data
