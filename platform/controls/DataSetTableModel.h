#pragma once

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>

namespace platform::controls {

// A table model over the records a data source's query holds in memory: one column per field that
// is not hidden, titles are the field names, texts follow the fields' display formats. It never
// copies values; it reads them from the query when the view paints.
class DataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetTableModel(QObject* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const { return m_source; }
    data::Query* query() const; // nullptr unless the query is open

    void setFieldHidden(const QString& fieldName, bool hidden); // names compare without case
    int fieldIndexOfColumn(int column) const;
    int columnOfField(const QString& fieldName) const; // -1 when not shown

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void currentRecordChanged(int record);

private:
    void reset();

    QPointer<data::DataSource> m_source;
    QSet<QString> m_hidden; // upper-case
    QList<int> m_fieldOfColumn;
};

} // namespace platform::controls
