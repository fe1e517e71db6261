/*
 * Turns a query's records into the flat list of rows a grid shows, with group rows placed ahead of
 * the records they head. Each grouping field is reduced to integer ranks, the records are sorted
 * by those ranks, and one walk over the sorted records builds both the row list and its reverse,
 * the row of each record. Signals from the data source trigger either a rebuild or a lighter
 * notice. Focus runs both ways: a focused row moves the query to its record, and a moved query
 * moves the focused row.
 */
#include "platform/grid/GridDataController.h"

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QDateTime>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace platform::grid {

namespace {

// The declaration order is the sort order, because lessValue compares the enumerators when two
// values differ in kind: a null comes before a number.
enum class ValueKind { Null, Number, DateTime, Text };

// The data-set layer types the values; the grid only adds an order between the types.
ValueKind kindOf(const QVariant& value) {
    if (value.isNull())
        return ValueKind::Null;
    switch (data::Field::dataTypeOf(value)) {
    case data::Field::DataType::Float:
        return ValueKind::Number;
    case data::Field::DataType::DateTime:
        return ValueKind::DateTime;
    default:
        return ValueKind::Text;
    }
}

// Equal values of one field share a hash; a number that is whole hashes as its integer.
struct EngineValueHash {
    std::size_t operator()(const engine::Value& value) const {
        switch (value.type()) {
        case engine::Value::Type::Null:
            return 0;
        case engine::Value::Type::Number:
            return std::hash<double>()(value.number());
        case engine::Value::Type::Text:
            return std::hash<std::string_view>()(value.textView());
        case engine::Value::Type::DateTime: {
            const engine::DateTime at = value.dateTime();
            // Folds the parts into one number, each factor larger than the part it makes room for
            // (13 for months up to 12, 32 for days up to 31), so times that differ by at least a
            // second give different numbers.
            return std::hash<long long>()(
                ((((at.year * 13LL + at.month) * 32 + at.day) * 24 + at.hour) * 60 + at.minute) * 60 +
                at.second);
        }
        }
        return 0;
    }
};

// Nulls first, then numbers, date-times and texts, each ascending; texts as the operator's locale
// orders them.
bool lessValue(const QVariant& a, const QVariant& b) {
    const ValueKind ka = kindOf(a);
    const ValueKind kb = kindOf(b);
    if (ka != kb)
        return ka < kb;
    switch (ka) {
    case ValueKind::Null:
        return false;
    case ValueKind::Number:
        return a.toDouble() < b.toDouble();
    case ValueKind::DateTime:
        return a.toDateTime() < b.toDateTime();
    case ValueKind::Text:
        break;
    }
    return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
}

// The rank of each record's value among the distinct values of the field: equal values share a
// rank. Records are told apart by the values as the engine types them, and only the distinct values
// become variants and are compared, so locale-aware ordering stays cheap on many records.
std::vector<int> rankRecords(const data::Query& query, int fieldIndex) {
    const int records = query.recordCount();
    std::vector<int> ranks(static_cast<size_t>(records));
    std::vector<QVariant> distinct;
    std::unordered_map<engine::Value, int, EngineValueHash> known;
    // The ranks hold provisional numbers at first, given in order of appearance. For the values B,
    // A, B they are 0, 1, 0; sorting the distinct values puts A first, and the last loop turns
    // them into 1, 0, 1.
    for (int record = 0; record < records; ++record) {
        // The number offered is the index the value will get in distinct, so the push_back below
        // must happen exactly when the insertion did.
        const auto [it, added] =
            known.try_emplace(query.engineValueAt(record, fieldIndex), static_cast<int>(distinct.size()));
        if (added)
            distinct.push_back(query.valueAt(record, fieldIndex));
        ranks[static_cast<size_t>(record)] = it->second;
    }
    std::vector<int> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return lessValue(distinct[static_cast<size_t>(a)], distinct[static_cast<size_t>(b)]);
    });
    std::vector<int> rankOfDistinct(distinct.size());
    for (size_t position = 0; position < order.size(); ++position)
        rankOfDistinct[static_cast<size_t>(order[position])] = static_cast<int>(position);
    for (int& rank : ranks)
        rank = rankOfDistinct[static_cast<size_t>(rank)];
    return ranks;
}

} // namespace

GridDataController::GridDataController(QObject* parent)
    : QObject(parent) {}

void GridDataController::setDataSource(data::DataSource* source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &data::DataSource::dataSetChanged, this, &GridDataController::rebuild);
        connect(source, &data::DataSource::recordChanged, this, &GridDataController::followQuery);
        connect(source, &data::DataSource::dataChanged, this, &GridDataController::onDataChanged);
    }
    rebuild();
}

data::DataSource* GridDataController::dataSource() const {
    return m_source;
}

data::Query* GridDataController::query() const {
    data::Query* q = m_source ? m_source->dataSet() : nullptr;
    return q && q->isActive() ? q : nullptr;
}

void GridDataController::setGroupingFields(const QStringList& fieldNames) {
    if (fieldNames == m_groupingFields)
        return;
    m_groupingFields = fieldNames;
    rebuild();
}

void GridDataController::expandAll() {
    // The record counts decide: an unchanged count leaves the rows and the focus as they are, and
    // with no open query the rebuild empties the list.
    data::Query* q = query();
    if (!q || static_cast<int>(m_rowOfRecord.size()) != q->recordCount())
        rebuild();
}

bool GridDataController::isGroupRow(int row) const {
    return row >= 0 && row < rowCount() && m_rows[static_cast<size_t>(row)].level < groupingLevels();
}

int GridDataController::groupLevel(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].level : -1;
}

int GridDataController::recordOf(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].record : -1;
}

int GridDataController::lineOf(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].line : -1;
}

int GridDataController::rowOfRecord(int record) const {
    return record >= 0 && record < static_cast<int>(m_rowOfRecord.size())
               ? m_rowOfRecord[static_cast<size_t>(record)]
               : -1;
}

int GridDataController::dataRowCount() const {
    return static_cast<int>(m_rowOfRecord.size());
}

// Names the query lacks are skipped, so the result can be shorter than the list of grouping
// fields.
std::vector<int> GridDataController::groupingFieldIndexes() const {
    std::vector<int> indexes;
    data::Query* q = query();
    for (const QString& name : m_groupingFields) {
        if (data::Field* field = q ? q->findField(name) : nullptr)
            indexes.push_back(field->index());
    }
    return indexes;
}

void GridDataController::rebuild() {
    m_rows.clear();
    m_rowOfRecord.clear();
    data::Query* q = query();
    const int records = q ? q->recordCount() : 0;
    const std::vector<int> fields = groupingFieldIndexes();
    // A grouping field the query lacks groups nothing; the rows then still need their group levels.
    const int levels = groupingLevels();
    std::vector<std::vector<int>> ranks;
    for (int field : fields)
        ranks.push_back(rankRecords(*q, field));
    // The padded ranks are all 0, so they neither reorder nor split the records, while the loops
    // below can still index one rank list per level.
    while (static_cast<int>(ranks.size()) < levels)
        ranks.emplace_back(static_cast<size_t>(records), 0);

    std::vector<int> order(static_cast<size_t>(records));
    std::iota(order.begin(), order.end(), 0);
    if (levels > 0) {
        // Stability keeps records of equal ranks in query order, since order starts out as 0, 1, 2
        // and so on.
        std::stable_sort(order.begin(), order.end(), [&ranks](int a, int b) {
            for (const std::vector<int>& level : ranks) {
                const int ra = level[static_cast<size_t>(a)];
                const int rb = level[static_cast<size_t>(b)];
                if (ra != rb)
                    return ra < rb;
            }
            return false;
        });
    }

    m_rows.reserve(order.size() + (levels > 0 ? order.size() / 4 : 0));
    m_rowOfRecord.assign(static_cast<size_t>(records), -1);
    int previous = -1;
    int line = 0;
    // A change at one level opens new groups at that level and all deeper ones. With two levels,
    // going from (A, x) to (A, y) adds one group row of level 1, and going from (A, x) to (B, x)
    // adds two, even though x did not change. The first record has no predecessor and opens every
    // level.
    for (int record : order) {
        int firstNewLevel = 0;
        if (previous >= 0) {
            firstNewLevel = levels;
            for (int level = 0; level < levels; ++level) {
                const std::vector<int>& rank = ranks[static_cast<size_t>(level)];
                if (rank[static_cast<size_t>(record)] != rank[static_cast<size_t>(previous)]) {
                    firstNewLevel = level;
                    break;
                }
            }
        }
        for (int level = firstNewLevel; level < levels; ++level)
            m_rows.push_back({record, level, -1});
        // Taken before the push, so the size is the index the data row is about to get, past any
        // group rows just added.
        m_rowOfRecord[static_cast<size_t>(record)] = static_cast<int>(m_rows.size());
        m_rows.push_back({record, levels, line++});
        previous = record;
    }
    m_focusedRow = q ? rowOfRecord(q->currentIndex()) : -1;
    // Listeners find the new rows and focus already in place. The view sets its scroll range on
    // rowsChanged, which has to come before focusedRowChanged makes it scroll to the row.
    emit rowsChanged();
    emit focusedRowChanged(m_focusedRow);
}

void GridDataController::followQuery() {
    data::Query* q = query();
    if (!q)
        return;
    const int current = q->currentIndex();
    // A focused group row already stands for the current record; it keeps the focus.
    if (recordOf(m_focusedRow) == current)
        return;
    m_focusedRow = rowOfRecord(current);
    emit focusedRowChanged(m_focusedRow);
}

void GridDataController::setFocusedRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    // The focus is stored before the query moves, so when the move comes back through followQuery,
    // a focused group row is found to stand for the current record and stays focused.
    if (row != m_focusedRow) {
        m_focusedRow = row;
        emit focusedRowChanged(row);
    }
    data::Query* q = query();
    const int record = recordOf(row);
    if (q && q->currentIndex() != record)
        q->setCurrentIndex(record);
}

void GridDataController::onDataChanged(int record, int fieldIndex) {
    // A post or cancel reports the whole record (-1). Regrouping on each would make a walk that
    // ticks every line quadratic, so only a record whose grouping value changed in the edit (or
    // that a cancel may have changed back) is regrouped.
    if (fieldIndex < 0) {
        // The flag outlives the rebuild done at the field edit, because a cancel can restore the
        // old grouping value and the rows must then be built once more.
        if (m_groupingEdited) {
            m_groupingEdited = false;
            rebuild();
        } else {
            emit recordDataChanged(record);
        }
        return;
    }
    const std::vector<int> fields = groupingFieldIndexes();
    if (std::find(fields.begin(), fields.end(), fieldIndex) != fields.end()) {
        m_groupingEdited = true;
        rebuild();
    } else {
        emit recordDataChanged(record);
    }
}

} // namespace platform::grid
