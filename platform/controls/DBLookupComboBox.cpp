/*
 * Fills a combo box from an open query, storing the key value as each entry's data, and moves the
 * query's record when an entry is chosen. Changing the source or a field name, or a signal from
 * the source, rebuilds the whole list. Entry numbers equal record numbers, which is what lets a
 * chosen entry serve directly as a record index.
 */
#include "platform/controls/DBLookupComboBox.h"

#include "platform/controls/Values.h"

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/Application.h"

#include <QSignalBlocker>

namespace platform::controls {

DBLookupComboBox::DBLookupComboBox(QWidget* parent, const QString& name)
    : QComboBox(parent) {
    setObjectName(name);
    setEditable(false);
    // The operator's choice runs inside the guard; a key set by code raises to its caller.
    connect(this, &QComboBox::activated, this, [this](int entry) {
        ui::Application::instance().guard(this, [this, entry] { moveListTo(entry); });
    });
}

data::Query* DBLookupComboBox::query() const {
    data::Query* q = m_source ? m_source->dataSet() : nullptr;
    return q && q->isActive() ? q : nullptr;
}

void DBLookupComboBox::setListSource(data::DataSource* source) {
    // Dropping the old connections first stops a replaced source from rebuilding this list, and
    // stops the same source set twice from rebuilding it twice per signal.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &data::DataSource::dataSetChanged, this, &DBLookupComboBox::reload);
        connect(source, &data::DataSource::dataChanged, this, &DBLookupComboBox::reload);
    }
    reload();
}

void DBLookupComboBox::setKeyField(const QString& fieldName) {
    m_keyField = fieldName;
    reload();
}

void DBLookupComboBox::setListField(const QString& fieldName) {
    m_listField = fieldName;
    reload();
}

void DBLookupComboBox::reload() {
    // The key must be read before clear() discards the entries that hold it. The blocker keeps the
    // rebuild's passing index changes from reaching listeners.
    const QVariant previous = keyValue();
    const QSignalBlocker blocker(this);
    clear();
    data::Query* q = query();
    data::Field* key = q ? q->findField(m_keyField) : nullptr;
    data::Field* shown = q ? q->findField(m_listField) : nullptr;
    if (!key || !shown)
        return;
    for (int record = 0; record < q->recordCount(); ++record)
        addItem(shown->displayTextOf(q->valueAt(record, shown->index())), q->valueAt(record, key->index()));
    // A refreshed list keeps showing the key it showed; a first fill shows nothing until a key is set.
    setCurrentIndex(findKey(previous));
}

// The first match wins when several records share a key; -1 means no match and, passed to
// setCurrentIndex, deselects.
int DBLookupComboBox::findKey(const QVariant& key) const {
    for (int entry = 0; entry < count(); ++entry) {
        if (sameValue(itemData(entry), key))
            return entry;
    }
    return -1;
}

void DBLookupComboBox::setKeyValue(const QVariant& key) {
    const int entry = findKey(key);
    setCurrentIndex(entry);
    // Selecting by code does not emit activated, so the dataset has to be moved explicitly here.
    if (entry >= 0)
        moveListTo(entry);
}

QVariant DBLookupComboBox::keyValue() const {
    return currentIndex() >= 0 ? currentData() : QVariant();
}

void DBLookupComboBox::moveListTo(int entry) {
    data::Query* q = query();
    if (q && entry >= 0 && entry < q->recordCount())
        q->setCurrentIndex(entry);
}

} // namespace platform::controls
