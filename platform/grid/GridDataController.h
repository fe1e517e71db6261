#pragma once

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

namespace platform::grid {

// The rows a view shows, in display order, over the records its query holds in memory. With grouping
// fields the records are ordered by them (ascending, outermost first) and then by their order in the
// query; a group row heads each run of equal values, and stands for the first line of its group.
// Only index vectors are kept: values are read from the query when they are painted, and
// building the rows reads each grouping value once.
//
// The row walk screens use: expandAll(), then for each row below rowCount() skip isGroupRow(row),
// setFocusedRow(row) (which makes recordOf(row) the query's current record, running its
// after-scroll) and edit the query.
class GridDataController : public QObject {
    Q_OBJECT
public:
    explicit GridDataController(QObject* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const;
    data::Query* query() const;                            // nullptr unless the query is open
    void setGroupingFields(const QStringList& fieldNames); // outermost first
    QStringList groupingFields() const { return m_groupingFields; }
    int groupingLevels() const { return static_cast<int>(m_groupingFields.size()); }

    // Groups are always expanded; this brings the rows up to date with the query.
    void expandAll();

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool isGroupRow(int row) const;
    int groupLevel(int row) const; // a data row's level is the number of grouping levels
    int recordOf(int row) const;   // -1 outside the rows
    int rowOfRecord(int record) const;
    int lineOf(int row) const; // position among the data rows, counting from 0; -1 for a group row
    int dataRowCount() const;

    int focusedRow() const { return m_focusedRow; }
    void setFocusedRow(int row); // raises what the query's after-scroll raises

signals:
    void rowsChanged();
    void focusedRowChanged(int row);
    void recordDataChanged(int record);

private:
    struct Row {
        int record;
        int level; // grouping level of a group row; groupingLevels() for a data row
        int line;  // a data row's position among the data rows; -1 for a group row
    };
    void rebuild();
    void followQuery();
    void onDataChanged(int record, int fieldIndex);
    std::vector<int> groupingFieldIndexes() const;

    QPointer<data::DataSource> m_source;
    QStringList m_groupingFields;
    std::vector<Row> m_rows;
    std::vector<int> m_rowOfRecord;
    int m_focusedRow = -1;
    bool m_groupingEdited = false;
};

} // namespace platform::grid
