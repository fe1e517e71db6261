#pragma once

#include <QObject>
#include <QPointer>

namespace platform::data {

class Query;

// Links bound controls to a query: it relays the query's changes (opened or closed, current record
// moved, data changed, state changed). autoEdit off means a bound control does not put the query
// into edit state by itself.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);

    void setDataSet(Query* query);
    Query* dataSet() const { return m_query; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    bool autoEdit() const { return m_autoEdit; }

signals:
    void dataSetChanged(); // another query, or the query opened or closed
    void recordChanged();
    void dataChanged(int record, int fieldIndex);
    void stateChanged();
    void updatingRecord();

private:
    QPointer<Query> m_query;
    bool m_autoEdit = true;
};

} // namespace platform::data
