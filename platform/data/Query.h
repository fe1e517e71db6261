#pragma once

#include "platform/data/Field.h"
#include "platform/data/RecordStore.h"

#include <engine/Value.h>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::data {

class Database;
class DataSource;
struct StatementParameter;

// A query on a named database: SQL as a list of lines, named parameters, the whole result held in
// memory. Records can be edited in memory (edit, set fields, post or cancel); nothing is written
// back. Events are plain callbacks so that an exception a handler throws reaches whoever moved the
// query (open, next, locate ...).
//
// After-scroll runs whenever the current record changes, and after an open only when there is a row.
class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit };

    // A parameter by name (case-insensitive); the typed setters decide the bound type.
    class Param {
    public:
        void setAsFloat(double value);
        void setAsInteger(int value) { setAsFloat(value); }
        void setAsString(const QString& value);
        void setAsDateTime(const QDateTime& value);
        void setAsDate(const QDate& value) { setAsDateTime(QDateTime(value, QTime(0, 0))); }
        void clear();
        QVariant value() const;

    private:
        friend class Query;
        Param(Query& query, QString name)
            : m_query(query)
            , m_name(std::move(name)) {}
        Query& m_query;
        QString m_name;
    };

    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    void setDatabaseName(const QString& name) { m_databaseName = name; }
    QString databaseName() const { return m_databaseName; }
    Database& database() const; // by name; platform::Exception when none is registered

    QStringList& sql() { return m_sql; } // editing the lines closes nothing; the next open uses them
    void setSql(const QStringList& lines) { m_sql = lines; }
    QString sqlText() const; // the lines joined with "\n"
    // Statements live in .sql files (usually Qt resources, ":/..."); a missing file is an error.
    static QStringList sqlFromFile(const QString& path);
    void loadSql(const QString& path) { m_sql = sqlFromFile(path); }

    Param paramByName(const QString& name); // case-insensitive
    Param param(const QString& name) { return paramByName(name); }

    void open(); // runs the statement; after-open, then after-scroll if rows
    void close();
    void execSQL(); // a statement without a result (or a begin ... end; block)
    long long rowsAffected() const { return m_rowsAffected; } // of the last execSQL
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field& field(int index) const;
    Field& fieldByName(const QString& name) const; // case-insensitive; platform::Exception if absent
    Field* findField(const QString& name) const;   // nullptr if absent
    QStringList fieldNames() const;
    // A display format kept by field name across re-opens, like a persistent field's (may be set
    // before the first open); Field::setDisplayFormat lands here too.
    void setDisplayFormat(const QString& fieldName, const QString& mask);

    // Navigation over the records in memory.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recordCount() const { return m_rows.size(); }
    int recNo() const { return m_current + 1; }    // 1-based; 0 when empty
    int currentIndex() const { return m_current; } // 0-based; -1 when empty
    void setCurrentIndex(int index);               // runs after-scroll when it changes the record
    bool locate(const QString& fieldName, const QVariant& value); // exact match; moves when found

    // Values of any record without moving the cursor (grids paint with them).
    QVariant valueAt(int record, int fieldIndex) const;
    // The same value as the engine types it, without making a variant of it: grouping compares every
    // record's value and needs no text of its own for each. Null outside the records.
    engine::Value engineValueAt(int record, int fieldIndex) const;

    // While a ControlsDisabled lives (they nest), the bound controls are not told of each record the
    // query moves to, only once of the record it stands on at the end: a screen that walks hundreds of
    // records in code has its grid follow one move instead of each. After-scroll still runs on each.
    class ControlsDisabled {
    public:
        explicit ControlsDisabled(Query& query);
        ControlsDisabled(const ControlsDisabled&) = delete;
        ControlsDisabled& operator=(const ControlsDisabled&) = delete;
        ~ControlsDisabled();

    private:
        QPointer<Query> m_query;
    };

    // In-memory editing of the current record.
    void edit();
    void post();
    void cancel();
    bool isModified(int record) const;
    QVariant originalValueAt(int record, int fieldIndex) const;

    // Events.
    void setAfterOpen(std::function<void(Query&)> handler) { m_afterOpen = std::move(handler); }
    void setAfterScroll(std::function<void(Query&)> handler) { m_afterScroll = std::move(handler); }

    // Emitted for bound controls (they never throw).
signals:
    void activeChanged();                         // opened or closed: fields and records are new
    void recordChanged();                         // the current record moved
    void dataChanged(int record, int fieldIndex); // a value changed in memory (-1 field: whole record)
    void stateChanged();
    // The current record is about to be left or checked: a bound control writes what it still holds
    // in an open editor, as the desktop framework's record update does.
    void updatingRecord();

private:
    friend class Field;
    friend class Param;
    // A record keeps the values as the cursor gave them and converts a cell only when it is read:
    // a grid shows a screenful of a result that may hold many thousands of rows.
    using Record = RecordStore::Record;
    static QVariant storedValue(const Record& record, int fieldIndex);
    static std::vector<QVariant> storedValues(const Record& record);
    void setFieldValue(int fieldIndex, const QVariant& value);
    QVariant currentValue(int fieldIndex) const;
    void requireActive(const char* operation) const;
    void checkBrowseMode();
    void moveTo(int index);
    void fireAfterScroll();
    void bindAndFetch();
    const std::string& statementText() const;
    const std::vector<StatementParameter>& parameters(const engine::Connection& connection) const;
    void detachFromDatabase();

    QString m_databaseName;
    QStringList m_sql;
    mutable QStringList m_statementLines; // the lines m_statementText was made of
    mutable std::string m_statementText;
    mutable std::optional<std::vector<StatementParameter>> m_parameters; // of m_statementText
    std::map<QString, QVariant> m_params;                                // upper-case names
    State m_state = State::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    std::unordered_map<QString, int> m_fieldIndexByName; // upper-case names
    RecordStore m_rows;
    std::optional<std::vector<QVariant>> m_editBuffer;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    std::function<void(Query&)> m_afterOpen;
    std::function<void(Query&)> m_afterScroll;
    std::map<QString, QString> m_displayFormats; // upper-case field names
    // Screens locate one numeric key per line they walk: the first record of each number in the field
    // last located, built on the first such locate and dropped whenever the records change.
    struct NumberIndex {
        int fieldIndex = -1;
        std::unordered_map<double, int> firstRecord;
    };
    std::optional<NumberIndex> m_locateIndex;
    const NumberIndex& numberIndex(int fieldIndex);
    QPointer<Database> m_attachedTo;
    long long m_rowsAffected = 0;
    int m_controlsDisabled = 0;
    bool m_movedWhileDisabled = false;
};

} // namespace platform::data
