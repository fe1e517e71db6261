#pragma once

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QLabel>
#include <QPointer>

namespace platform::controls {

// A label that shows one field of a data source's current record, formatted with the field's
// display format. It follows the source live: another record, an edit in memory, a re-open.
class DBText : public QLabel {
    Q_OBJECT
public:
    explicit DBText(QWidget* parent = nullptr, const QString& name = QString());

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const { return m_source; }
    void setDataField(const QString& fieldName);
    QString dataField() const { return m_fieldName; }

private:
    void refresh();

    QPointer<data::DataSource> m_source;
    QString m_fieldName;
};

} // namespace platform::controls
