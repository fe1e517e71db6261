/*
 * Keeps a label's text in step with one field of the source's query. Each source signal and each
 * setter leads to refresh, which works the text out afresh, so source and field name may be set in
 * either order.
 */
#include "platform/controls/DBText.h"

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

namespace platform::controls {

DBText::DBText(QWidget* parent, const QString& name)
    : QLabel(parent) {
    setObjectName(name);
}

void DBText::setDataSource(data::DataSource* source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &data::DataSource::dataSetChanged, this, &DBText::refresh);
        connect(source, &data::DataSource::recordChanged, this, &DBText::refresh);
        connect(source, &data::DataSource::stateChanged, this, &DBText::refresh);
        connect(source, &data::DataSource::dataChanged, this, &DBText::refresh);
    }
    refresh();
}

void DBText::setDataField(const QString& fieldName) {
    m_fieldName = fieldName;
    refresh();
}

void DBText::refresh() {
    data::Query* query = m_source ? m_source->dataSet() : nullptr;
    data::Field* field = query && query->isActive() ? query->findField(m_fieldName) : nullptr;
    // The text is blank without a source, an open query, a matching field or any record to read.
    setText(field && query->recordCount() > 0 ? field->displayText() : QString());
}

} // namespace platform::controls
