#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform::data {

class Query;

// One column of a query's current record. Reads are typed; writes go to the query's in-memory
// copy and need the query in edit state. The display format masks follow the desktop framework:
// "##,###,##0.00", "##,########,##0.00######" (2 to 8 decimals), "Total:,0" (literal prefix) ...
// rendered with the operator's locale separators (pt_BR by default).
class Field {
public:
    enum class DataType { Unknown, Float, String, DateTime };

    Field(Query& query, int index, QString name);

    const QString& fieldName() const { return m_name; }
    int index() const { return m_index; }
    DataType dataType() const { return m_dataType; }
    void setDataType(DataType type) { m_dataType = type; }

    QVariant value() const; // of the current record; null QVariant for null
    bool isNull() const;
    double asFloat() const;       // null reads as 0
    int asInteger() const;        // rounded; null reads as 0
    QString asString() const;     // null reads as ""
    QDateTime asDateTime() const; // null reads as an invalid date-time

    void setValue(const QVariant& value); // needs edit state (platform::Exception otherwise)
    void setAsFloat(double value) { setValue(value); }
    void setAsString(const QString& value) { setValue(value); }
    void clear() { setValue(QVariant()); }

    void setDisplayFormat(const QString& mask); // kept by the query for later opens as well
    const QString& displayFormat() const { return m_displayFormat; }
    QString displayText() const;                        // of the current record
    QString displayTextOf(const QVariant& value) const; // the same rule for any value (grids paint with it)

    // How a value is read and shown: any numeric type is a number, a date a date-time, a text a
    // string; null and anything else are unknown.
    static DataType dataTypeOf(const QVariant& value);

    // Formats a number with a display mask of the framework in the given locale name ("pt_BR").
    static QString formatNumber(double value, const QString& mask, const QString& localeName = QString());
    // The locale used when none is named: pt_BR unless changed (the operator's locale).
    static void setDefaultLocaleName(const QString& localeName);
    static QString defaultLocaleName();

private:
    friend class Query;
    Query& m_query;
    int m_index;
    QString m_name;
    DataType m_dataType = DataType::Unknown;
    QString m_displayFormat;
};

} // namespace platform::data
