/*
 * Presents an open query as a flat, read-only table for a view. The shown columns are kept as a
 * list of field indexes, rebuilt by reset whenever the source, its dataset or the hidden set
 * changes, and cell and title lookups go through it. Other source signals become narrower
 * notifications, so a move or an edit does not reset the view.
 */
#include "platform/controls/DataSetTableModel.h"

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

namespace platform::controls {

DataSetTableModel::DataSetTableModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void DataSetTableModel::setDataSource(data::DataSource* source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &data::DataSource::dataSetChanged, this, &DataSetTableModel::reset);
        connect(source, &data::DataSource::recordChanged, this, [this] {
            if (data::Query* q = query()) {
                // The previously current row is not known here, so the whole vertical header is
                // announced and the old marker disappears too. The max keeps the last section from
                // becoming -1 when there are no records.
                emit headerDataChanged(Qt::Vertical, 0, std::max(0, q->recordCount() - 1));
                emit currentRecordChanged(q->currentIndex());
            }
        });
        connect(source, &data::DataSource::dataChanged, this, [this](int record, int fieldIndex) {
            // A negative field index stands for the whole record and refreshes its full row. A
            // hidden field has no column, so indexOf gives -1 and nothing is emitted for it.
            const int column = m_fieldOfColumn.indexOf(fieldIndex);
            if (record < 0 || record >= rowCount())
                return;
            if (column >= 0)
                emit dataChanged(index(record, column), index(record, column));
            else if (fieldIndex < 0 && columnCount() > 0)
                emit dataChanged(index(record, 0), index(record, columnCount() - 1));
        });
    }
    reset();
}

data::Query* DataSetTableModel::query() const {
    data::Query* q = m_source ? m_source->dataSet() : nullptr;
    return q && q->isActive() ? q : nullptr;
}

void DataSetTableModel::setFieldHidden(const QString& fieldName, bool hidden) {
    if (hidden)
        m_hidden.insert(fieldName.toUpper());
    else
        m_hidden.remove(fieldName.toUpper());
    reset();
}

void DataSetTableModel::reset() {
    // The column list changes only between the begin and end calls, so views drop their old
    // indexes before the columns shift. Without an open query the list stays empty and the table
    // has no columns.
    beginResetModel();
    m_fieldOfColumn.clear();
    if (data::Query* q = query()) {
        for (int field = 0; field < q->fieldCount(); ++field) {
            if (!m_hidden.contains(q->field(field).fieldName().toUpper()))
                m_fieldOfColumn.append(field);
        }
    }
    endResetModel();
}

int DataSetTableModel::fieldIndexOfColumn(int column) const {
    // With three fields and the second hidden, the list is 0, 2: column 1 gives field 2, and
    // column 2 is out of range and gives -1.
    return m_fieldOfColumn.value(column, -1);
}

int DataSetTableModel::columnOfField(const QString& fieldName) const {
    data::Query* q = query();
    data::Field* field = q ? q->findField(fieldName) : nullptr;
    return field ? static_cast<int>(m_fieldOfColumn.indexOf(field->index())) : -1;
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const {
    data::Query* q = query();
    // The table has no tree levels, so a valid parent has no children.
    return parent.isValid() || !q ? 0 : q->recordCount();
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_fieldOfColumn.size());
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const {
    data::Query* q = query();
    // The row is checked against the query's present record count, since an index can outlive the
    // records it was made for.
    if (!q || !index.isValid() || index.row() >= q->recordCount())
        return {};
    const int fieldIndex = fieldIndexOfColumn(index.column());
    if (fieldIndex < 0)
        return {};
    const data::Field& field = q->field(fieldIndex);
    switch (role) {
    case Qt::DisplayRole:
        return field.displayTextOf(q->valueAt(index.row(), fieldIndex));
    case Qt::TextAlignmentRole:
        // Only Float fields align right; other types, whole numbers included, align left.
        return field.dataType() == data::Field::DataType::Float ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    data::Query* q = query();
    if (!q)
        return {};
    if (orientation == Qt::Horizontal) {
        const int fieldIndex = fieldIndexOfColumn(section);
        // Titles go through the column list too, so they stay matched to the cells when fields are
        // hidden.
        if (role == Qt::DisplayRole && fieldIndex >= 0)
            return q->field(fieldIndex).fieldName();
        return {};
    }
    // The row indicator: a marker on the current record only.
    if (role == Qt::DisplayRole)
        return section == q->currentIndex() ? QStringLiteral("\u25B6") : QString();
    return {};
}

} // namespace platform::controls
