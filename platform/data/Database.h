#pragma once

#include <engine/Connection.h>

#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

namespace platform::data {

class Query;

// The named database component that every query of the library names ("Data_Base").
// It either adopts a connection handle that the host opened (no after-connect event) or connects by
// itself from its parameter list (SERVER NAME is the alias, USER NAME and PASSWORD the login) and then
// runs the after-connect event. Registered by its database name in the default session so that
// queries find it by name. Not copyable; owned by whoever created it (the data module).
class Database : public QObject {
    Q_OBJECT
    // Readable by name for tools and tests that reach the component only as a QObject.
    Q_PROPERTY(QString databaseName READ databaseName)
    Q_PROPERTY(QStringList params READ params)
    Q_PROPERTY(bool connected READ connected)
    Q_PROPERTY(bool adopted READ isAdopted)
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    void setDatabaseName(const QString& name); // registers the name in the default session
    QString databaseName() const { return m_databaseName; }
    void setDriverName(const QString& name) { m_driverName = name; }
    QString driverName() const { return m_driverName; }
    void setLoginPrompt(bool on) { m_loginPrompt = on; }
    bool loginPrompt() const { return m_loginPrompt; }

    // name=value lines. Changing them while connected throws platform::Exception
    // "Cannot perform this operation on an open database".
    QStringList params() const { return m_params; }
    void setParams(const QStringList& lines);
    QString paramValue(const QString& name) const; // case-insensitive name, first match; "" if absent

    // Adopts a handle (connected, no after-connect; a refused handle changes nothing) or, with
    // nullptr, closes: an adopted handle is only detached, the host keeps its connection.
    void setHandle(engine::Handle handle);
    engine::Handle handle() const;

    bool connected() const;
    void open();  // connect by itself unless connected
    void close(); // closes datasets; detaches an adopted handle
    void closeDataSets();
    bool isAdopted() const { return m_adopted; }

    bool inTransaction() const;
    void startTransaction();
    void commit();
    void rollback();

    // Runs after a connection of its own has been opened; an exception from it closes the connection
    // again and propagates to whoever opened it.
    void setAfterConnect(std::function<void(Database&)> handler) { m_afterConnect = std::move(handler); }

    engine::Connection& connection(); // opens by itself when not connected

    static Database* findByName(const QString& databaseName); // the default session's registry

private:
    friend class Query;
    void attach(Query* query);
    void detach(Query* query);

    QString m_databaseName;
    QString m_driverName;
    bool m_loginPrompt = true;
    QStringList m_params;
    engine::Connection m_connection;
    bool m_adopted = false;
    std::function<void(Database&)> m_afterConnect;
    std::vector<Query*> m_queries;
};

} // namespace platform::data
