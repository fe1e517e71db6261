/*
 * Passes a query's signals on as its own, so listeners can stay connected to the source while
 * setDataSet swaps the query behind it.
 */
#include "platform/data/DataSource.h"

#include "platform/data/Query.h"

namespace platform::data {

DataSource::DataSource(QObject* parent)
    : QObject(parent) {}

void DataSource::setDataSet(Query* query) {
    if (m_query == query)
        return;
    // Otherwise the previous query's signals would still be passed on.
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (query) {
        connect(query, &Query::activeChanged, this, &DataSource::dataSetChanged);
        connect(query, &Query::recordChanged, this, &DataSource::recordChanged);
        connect(query, &Query::dataChanged, this, &DataSource::dataChanged);
        connect(query, &Query::stateChanged, this, &DataSource::stateChanged);
        connect(query, &Query::updatingRecord, this, &DataSource::updatingRecord);
        // Listeners also hear of a data set change when the query is destroyed.
        connect(query, &QObject::destroyed, this, &DataSource::dataSetChanged);
    }
    emit dataSetChanged();
}

} // namespace platform::data
