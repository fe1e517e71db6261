#pragma once

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

namespace platform::controls {

// A drop-down list of the records of a list source: it shows the list field and stands for the
// key field. It is bound to no data field of its own: choosing an entry moves the list dataset's
// current record to it, and that record is what the screen reads afterwards. Setting the key selects
// the matching record, or nothing (the dataset then stays where it was) when no record has it.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr, const QString& name = QString());

    void setListSource(data::DataSource* source);
    data::DataSource* listSource() const { return m_source; }
    void setKeyField(const QString& fieldName);
    void setListField(const QString& fieldName);

    void setKeyValue(const QVariant& key);
    QVariant keyValue() const; // null when nothing is selected

private:
    data::Query* query() const;
    void reload();
    int findKey(const QVariant& key) const;
    void moveListTo(int entry); // raises what the list's after-scroll raises

    QPointer<data::DataSource> m_source;
    QString m_keyField;
    QString m_listField;
    bool m_updating = false;
};

} // namespace platform::controls
