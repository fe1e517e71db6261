#include "platform/data/ValueConversion.h"

namespace platform::data {

QDateTime toDateTime(const engine::DateTime& value) {
    return QDateTime(QDate(value.year, value.month, value.day),
                     QTime(value.hour, value.minute, value.second));
}

engine::DateTime toEngineDateTime(const QDateTime& value) {
    const QDate date = value.date();
    const QTime time = value.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

QVariant toVariant(const engine::Value& value) {
    switch (value.type()) {
    case engine::Value::Type::Null:
        return QVariant();
    case engine::Value::Type::Number:
        return value.number();
    case engine::Value::Type::Text:
        return QString::fromStdString(value.text());
    case engine::Value::Type::DateTime:
        return toDateTime(value.dateTime());
    }
    return QVariant();
}

engine::Value toEngineValue(const QVariant& value) {
    if (value.isNull())
        return engine::Value();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    case QMetaType::QDateTime:
        return toEngineDateTime(value.toDateTime());
    case QMetaType::QDate:
        return toEngineDateTime(QDateTime(value.toDate(), QTime(0, 0)));
    default:
        return value.toString().toStdString();
    }
}

engine::Params engineParams(const engine::Connection& connection, const std::string& sql,
                            const std::map<QString, QVariant>& values) {
    engine::Params params;
    if (values.empty())
        return params;
    for (const std::string& name : connection.parameterNames(sql)) {
        const auto found = values.find(QString::fromStdString(name).toUpper());
        if (found != values.end())
            params.set(name, toEngineValue(found->second));
    }
    return params;
}

} // namespace platform::data
