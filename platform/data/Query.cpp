/*
 * Runs a statement on the named database, reads the whole result into memory and serves it as
 * records with a current position. open() fetches, moves the position to the first record and
 * tells listeners; navigation posts a pending edit before it moves. Edits go to a buffer for the
 * current record, and post() stores it beside the fetched values, so the original stays available
 * for comparison; nothing here writes edits back to the database. Reads therefore prefer the
 * buffer, then the posted values, then the fetched ones. The cached statement text, its parameter
 * names and the index used by locate() are dropped when what they were built from changes.
 */
#include "platform/data/Query.h"

#include "platform/core/Exception.h"
#include "platform/core/NameKey.h"
#include "platform/data/Database.h"
#include "platform/data/ValueConversion.h"

#include <QFile>

#include <utility>

namespace platform::data {

namespace {

// The type a value of the cursor gets once read into a variant, without converting it.
Field::DataType dataTypeOf(const engine::Value& value) {
    switch (value.type()) {
    case engine::Value::Type::Null:
        return Field::DataType::Unknown;
    case engine::Value::Type::Number:
        return Field::DataType::Float;
    case engine::Value::Type::Text:
        return Field::DataType::String;
    case engine::Value::Type::DateTime:
        return Field::DataType::DateTime;
    }
    return Field::DataType::Unknown;
}

// Null equals only null, and numbers compare as doubles whatever their type, so integer 5 equals
// 5.0. A number never equals a text, not even "5".
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const bool aNumber = Field::dataTypeOf(a) == Field::DataType::Float;
    const bool bNumber = Field::dataTypeOf(b) == Field::DataType::Float;
    if (aNumber || bNumber)
        return aNumber && bNumber && a.toDouble() == b.toDouble();
    return a == b;
}

} // namespace

// ---- parameters

void Query::Param::setAsFloat(double value) {
    // A Param has no value of its own: it writes into the query's map, which is read at the next
    // open() or execSQL(). A query already open keeps its rows.
    m_query.m_params[nameKey(m_name)] = value;
}

void Query::Param::setAsString(const QString& value) {
    m_query.m_params[nameKey(m_name)] = value;
}

void Query::Param::setAsDateTime(const QDateTime& value) {
    m_query.m_params[nameKey(m_name)] = value;
}

void Query::Param::clear() {
    // The entry stays in the map with a null value; it is not erased.
    m_query.m_params[nameKey(m_name)] = QVariant();
}

QVariant Query::Param::value() const {
    const auto found = m_query.m_params.find(nameKey(m_name));
    return found == m_query.m_params.end() ? QVariant() : found->second;
}

// ---- life

Query::Query(QObject* parent)
    : QObject(parent) {}

Query::~Query() {
    // The database holds plain pointers to its open queries, so this one must leave the list
    // before it is gone. Unlike close(), this emits no signals.
    detachFromDatabase();
}

Database& Query::database() const {
    // Looked up at each call, so the database may be created or named after the query.
    Database* found = Database::findByName(m_databaseName);
    if (found == nullptr)
        throw platform::Exception(
            QStringLiteral("%1: Database '%2' not found").arg(objectName(), m_databaseName).toStdString());
    return *found;
}

QString Query::sqlText() const {
    return m_sql.join(u'\n');
}

// A command runs its statement once per line it writes; the text is joined and converted again only
// when the lines changed. Lines shared with the last text compare by their data, at no cost.
const std::string& Query::statementText() const {
    if (m_sql != m_statementLines || m_statementText.empty()) {
        m_statementLines = m_sql;
        m_statementText = sqlText().toStdString();
        // The names belong to the old text, so they are asked for again with the new one.
        m_parameters.reset();
    }
    return m_statementText;
}

// A screen runs one statement once per line it writes: its names are asked of the engine once.
const std::vector<StatementParameter>& Query::parameters(const engine::Connection& connection) const {
    // Must come before the test of m_parameters: it discards the names when the lines have
    // changed.
    const std::string& sql = statementText();
    if (!m_parameters)
        m_parameters = statementParameters(connection.parameterNames(sql));
    return *m_parameters;
}

QStringList Query::sqlFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw platform::Exception(QStringLiteral("Cannot read the statement %1").arg(path).toStdString());
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // A file that ends with a newline splits into one empty line too many: "a\nb\n" gives "a", "b"
    // and "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

Query::Param Query::paramByName(const QString& name) {
    return Param(*this, name);
}

void Query::requireActive(const char* operation) const {
    if (!isActive())
        throw platform::Exception(QStringLiteral("%1: Cannot perform this operation on a closed dataset (%2)")
                                      .arg(objectName(), QLatin1String(operation))
                                      .toStdString());
}

void Query::open() {
    if (isActive())
        return;
    // If this throws, the query is still inactive, and neither a signal nor a handler has run.
    bindAndFetch();
    m_state = State::Browse;
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    emit activeChanged();
    emit stateChanged();
    emit recordChanged();
    if (m_afterOpen)
        m_afterOpen(*this);
    // Tested after the handler, which may have closed the query and so emptied m_rows.
    if (!m_rows.empty())
        fireAfterScroll();
}

// Builds fields and rows in local variables and replaces the members only once the last row is
// read, so an error from the engine leaves the query as it was. Asking for the connection connects
// the database if needed.
void Query::bindAndFetch() {
    Database& db = database();
    engine::Connection& connection = db.connection();
    const std::string& sql = statementText();
    engine::Cursor cursor = connection.query(sql, engineParams(parameters(connection), m_params));

    const int columns = cursor.columnCount();
    std::vector<std::unique_ptr<Field>> fields;
    fields.reserve(columns);
    for (int column = 0; column < columns; ++column) {
        auto field =
            std::make_unique<Field>(*this, column, QString::fromStdString(cursor.columnName(column)));
        // Masks are kept by column name apart from the fields, because each open() creates new
        // Field objects.
        const auto format = m_displayFormats.find(nameKey(field->fieldName()));
        if (format != m_displayFormats.end())
            field->m_displayFormat = format->second;
        fields.push_back(std::move(field));
    }
    RecordStore rows(columns);
    while (cursor.next())
        rows.appendCurrentRow(cursor);
    // A column is typed by its first value that is not null; a column of nulls stays unknown.
    for (auto& field : fields) {
        for (int record = 0; record < rows.size(); ++record) {
            const engine::Value& value = rows[record].fetched[static_cast<std::size_t>(field->index())];
            if (!value.isNull()) {
                field->m_dataType = dataTypeOf(value);
                break;
            }
        }
    }
    // The old Field objects end here, and with them any pointer or reference a caller has kept.
    m_fields = std::move(fields);
    m_fieldIndexByName.clear();
    for (const auto& field : m_fields)
        m_fieldIndexByName.emplace(field->fieldName().toUpper(), field->index());
    m_rows = std::move(rows);
    m_editBuffer.reset();
    m_locateIndex.reset();
    // Done last, so the database lists only queries whose fetch succeeded and can close them with
    // itself.
    db.attach(this);
    m_attachedTo = &db;
}

void Query::close() {
    // A second close() does nothing and emits nothing.
    if (!isActive())
        return;
    // A pending edit is discarded here, not posted.
    m_editBuffer.reset();
    m_state = State::Inactive;
    m_rows = RecordStore();
    m_locateIndex.reset();
    m_fields.clear();
    m_fieldIndexByName.clear();
    m_current = -1;
    m_bof = m_eof = true;
    // Rows, fields and the database link are gone before the first signal, so listeners see a
    // query that is fully closed.
    detachFromDatabase();
    emit activeChanged();
    emit stateChanged();
    emit recordChanged();
}

void Query::detachFromDatabase() {
    if (m_attachedTo)
        m_attachedTo->detach(this);
    m_attachedTo = nullptr;
}

void Query::execSQL() {
    engine::Connection& connection = database().connection();
    const std::string& sql = statementText();
    // Uses the same cached text and parameters as open(), but leaves rows, fields and position
    // alone.
    m_rowsAffected = connection.execute(sql, engineParams(parameters(connection), m_params));
}

// ---- fields

Field& Query::field(int index) const {
    if (index < 0 || index >= fieldCount())
        throw platform::Exception(
            QStringLiteral("%1: Field index %2 out of range").arg(objectName()).arg(index).toStdString());
    return *m_fields[index];
}

Field* Query::findField(const QString& name) const {
    // Screens look fields up by name on every record move; a hash keeps that off the profile, and a
    // name already in upper case (as screens write them) needs no upper-case copy.
    auto found = m_fieldIndexByName.find(name);
    if (found == m_fieldIndexByName.end())
        found = m_fieldIndexByName.find(name.toUpper());
    return found == m_fieldIndexByName.end() ? nullptr : m_fields[static_cast<size_t>(found->second)].get();
}

Field& Query::fieldByName(const QString& name) const {
    if (Field* found = findField(name))
        return *found;
    throw platform::Exception(
        QStringLiteral("%1: Field '%2' not found").arg(objectName(), name).toStdString());
}

QStringList Query::fieldNames() const {
    QStringList names;
    for (const auto& field : m_fields)
        names << field->fieldName();
    return names;
}

void Query::setDisplayFormat(const QString& fieldName, const QString& mask) {
    // Stored even when no such column exists yet; the next open() applies it.
    m_displayFormats[nameKey(fieldName)] = mask;
    if (Field* field = findField(fieldName))
        field->m_displayFormat = mask;
}

QVariant Query::storedValue(const Record& record, int fieldIndex) {
    const auto column = static_cast<std::size_t>(fieldIndex);
    // A posted record carries a full set of values, so one test on the record decides for each
    // column.
    return record.edited ? (*record.edited)[column] : toVariant(record.fetched[column]);
}

std::vector<QVariant> Query::storedValues(const Record& record) {
    if (record.edited)
        return *record.edited;
    std::vector<QVariant> values;
    values.reserve(record.fetched.size());
    for (const engine::Value& value : record.fetched)
        values.push_back(toVariant(value));
    return values;
}

QVariant Query::currentValue(int fieldIndex) const {
    if (m_current < 0 || fieldIndex < 0 || fieldIndex >= fieldCount())
        return QVariant();
    // The buffer always belongs to the current record, because navigation posts it before
    // m_current changes. Values set but not yet posted are thus visible through the fields at
    // once.
    if (m_editBuffer)
        return (*m_editBuffer)[fieldIndex];
    return storedValue(m_rows[m_current], fieldIndex);
}

QVariant Query::valueAt(int record, int fieldIndex) const {
    if (record < 0 || record >= recordCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return QVariant();
    if (record == m_current && m_editBuffer)
        return (*m_editBuffer)[fieldIndex];
    return storedValue(m_rows[record], fieldIndex);
}

engine::Value Query::engineValueAt(int record, int fieldIndex) const {
    if (record < 0 || record >= recordCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    const Record row = m_rows[record];
    // An untouched value is returned as the engine delivered it; only edited records go through a
    // variant and back.
    if ((record == m_current && m_editBuffer) || row.edited)
        return toEngineValue(valueAt(record, fieldIndex));
    return row.fetched[static_cast<std::size_t>(fieldIndex)];
}

// ---- navigation

void Query::checkBrowseMode() {
    // Emitted before the state is tested, so a listener can still write its value into the edit
    // buffer and have it posted below.
    emit updatingRecord();
    // Moving away from a record being edited keeps the edit, as the desktop framework does.
    if (m_state == State::Edit)
        post();
}

// Callers check the range and set m_bof and m_eof first, so listeners see flags that match the new
// record. A move to the same record signals nothing: first() on record 0 changes only the flags.
void Query::moveTo(int index) {
    if (index == m_current)
        return;
    m_current = index;
    // The signal is only put off, but the after-scroll handler still runs for each move.
    if (m_controlsDisabled > 0)
        m_movedWhileDisabled = true;
    else
        emit recordChanged();
    fireAfterScroll();
}

Query::ControlsDisabled::ControlsDisabled(Query& query)
    : m_query(&query) {
    ++query.m_controlsDisabled;
}

Query::ControlsDisabled::~ControlsDisabled() {
    // Guards may nest: only the one that brings the counter back to 0 goes on. A loop over 500
    // records then causes one recordChanged instead of one per move.
    if (!m_query || --m_query->m_controlsDisabled > 0)
        return;
    // The flag is cleared before the signal goes out, so a move made by a listener is not mixed
    // with the earlier ones.
    if (std::exchange(m_query->m_movedWhileDisabled, false))
        emit m_query->recordChanged();
}

void Query::fireAfterScroll() {
    if (m_afterScroll)
        m_afterScroll(*this);
}

void Query::first() {
    requireActive("First");
    checkBrowseMode();
    // On an empty result both flags become true and m_current stays at -1.
    m_bof = true;
    m_eof = m_rows.empty();
    if (!m_rows.empty())
        moveTo(0);
}

void Query::last() {
    requireActive("Last");
    checkBrowseMode();
    m_eof = true;
    m_bof = m_rows.empty();
    if (!m_rows.empty())
        moveTo(recordCount() - 1);
}

void Query::next() {
    requireActive("Next");
    checkBrowseMode();
    // The position stays on the last record and only m_eof changes. With three records, the third
    // next() after first() sets it, so a loop that tests m_eof visits each record once. An empty
    // result, with m_current at -1, ends here too.
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    m_bof = m_eof = false;
    moveTo(m_current + 1);
}

void Query::prior() {
    requireActive("Prior");
    checkBrowseMode();
    // Reaching record 0 leaves m_bof false; only a further prior() sets it. The test also covers
    // the -1 of an empty result.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    m_bof = m_eof = false;
    moveTo(m_current - 1);
}

void Query::setCurrentIndex(int index) {
    requireActive("RecNo");
    // Checked before the edit is posted, so a wrong index leaves the edit pending. The index
    // counts from 0 and the message from 1: index 5 of 5 records reports record 6.
    if (index < 0 || index >= recordCount())
        throw platform::Exception(
            QStringLiteral("%1: Record %2 out of range").arg(objectName()).arg(index + 1).toStdString());
    checkBrowseMode();
    m_bof = m_eof = false;
    moveTo(index);
}

bool Query::locate(const QString& fieldName, const QVariant& value) {
    requireActive("Locate");
    // A pending edit is posted even if nothing is found afterwards, so the search sees the new
    // values.
    checkBrowseMode();
    const int column = fieldByName(fieldName).index();
    int found = -1;
    // Numbers use the hash index, so repeated searches in one column do not scan the rows again.
    // Other values, null included, are compared record by record; both ways find the first match.
    if (!value.isNull() && Field::dataTypeOf(value) == Field::DataType::Float) {
        const NumberIndex& index = numberIndex(column);
        const auto first = index.firstRecord.find(value.toDouble());
        found = first == index.firstRecord.end() ? -1 : first->second;
    } else {
        for (int record = 0; record < recordCount() && found < 0; ++record) {
            if (sameValue(storedValue(m_rows[record], column), value))
                found = record;
        }
    }
    // Position and flags stay as they were when there is no match.
    if (found < 0)
        return false;
    m_bof = m_eof = false;
    moveTo(found);
    return true;
}

// A number finds only a number: a text that reads as one is another value, as the comparison of the
// values themselves has it.
const Query::NumberIndex& Query::numberIndex(int fieldIndex) {
    // Only one column is indexed at a time; a search in another column replaces the index. post(),
    // close() and a new fetch drop it.
    if (m_locateIndex && m_locateIndex->fieldIndex == fieldIndex)
        return *m_locateIndex;
    NumberIndex index{fieldIndex, {}};
    index.firstRecord.reserve(static_cast<std::size_t>(m_rows.size()));
    for (int record = 0; record < recordCount(); ++record) {
        const Record row = m_rows[record];
        // A posted record counts with its edited values only, so its old number is no longer
        // found.
        if (row.edited) {
            const QVariant& edited = (*row.edited)[static_cast<std::size_t>(fieldIndex)];
            // try_emplace ignores a number already present, which keeps the first record: if
            // records 2 and 7 both hold 10, the index gives 2.
            if (Field::dataTypeOf(edited) == Field::DataType::Float)
                index.firstRecord.try_emplace(edited.toDouble(), record);
        } else if (const engine::Value& fetched = row.fetched[static_cast<std::size_t>(fieldIndex)];
                   fetched.type() == engine::Value::Type::Number) {
            index.firstRecord.try_emplace(fetched.number(), record);
        }
    }
    m_locateIndex = std::move(index);
    return *m_locateIndex;
}

// ---- in-memory editing

void Query::edit() {
    requireActive("Edit");
    if (m_state == State::Edit)
        return;
    if (m_current < 0)
        throw platform::Exception(QStringLiteral("%1: Cannot perform this operation on an empty dataset")
                                      .arg(objectName())
                                      .toStdString());
    // A copy of the whole record: writes touch only this copy, so cancel() has nothing to restore.
    m_editBuffer = storedValues(m_rows[m_current]);
    m_state = State::Edit;
    emit stateChanged();
}

void Query::setFieldValue(int fieldIndex, const QVariant& value) {
    // This state check also guarantees that the buffer exists. The column index is not checked, so
    // callers pass one that belongs to this query.
    if (m_state != State::Edit)
        throw platform::Exception(
            QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()).toStdString());
    (*m_editBuffer)[fieldIndex] = value;
    emit dataChanged(m_current, fieldIndex);
}

void Query::post() {
    if (m_state != State::Edit)
        return;
    m_rows.setEdited(m_current, std::move(*m_editBuffer));
    // Moving the content out does not empty the optional itself; without this reset, reads would
    // still go to the emptied buffer.
    m_editBuffer.reset();
    // The posted values may have changed the numbers the index was built from.
    m_locateIndex.reset();
    m_state = State::Browse;
    emit stateChanged();
    // Field index -1 stands for no single field: any value of the record may have changed.
    emit dataChanged(m_current, -1);
}

void Query::cancel() {
    if (m_state != State::Edit)
        return;
    // Reads fall back to the stored record, including edits posted earlier. The stored rows did
    // not change, so the locate index stays valid.
    m_editBuffer.reset();
    m_state = State::Browse;
    emit stateChanged();
    emit dataChanged(m_current, -1);
}

bool Query::isModified(int record) const {
    if (record < 0 || record >= recordCount())
        return false;
    const Record row = m_rows[record];
    if (!row.edited)
        return false;
    // Having been posted is not enough: the values are compared, so a field changed from 10 to 12
    // and back to 10 counts as unmodified. An edit still in the buffer is not considered.
    for (std::size_t column = 0; column < row.fetched.size(); ++column)
        if (!sameValue((*row.edited)[column], toVariant(row.fetched[column])))
            return true;
    return false;
}

QVariant Query::originalValueAt(int record, int fieldIndex) const {
    if (record < 0 || record >= recordCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return QVariant();
    // Reads the fetched values directly, past both the buffer and the posted edit.
    return toVariant(m_rows[record].fetched[static_cast<std::size_t>(fieldIndex)]);
}

} // namespace platform::data
