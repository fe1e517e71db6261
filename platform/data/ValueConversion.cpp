/*
 * Translates values between the engine's types and Qt variants in both directions, and builds the
 * parameter set a statement runs with. statementParameters pairs each engine name with a lookup
 * key; engineParams uses those keys to pick values from the query's map and converts them through
 * toEngineValue. The functions keep no state between calls.
 */
#include "platform/data/ValueConversion.h"

#include "platform/core/NameKey.h"
#include "platform/data/Field.h"

namespace platform::data {

QDateTime toDateTime(const engine::DateTime& value) {
    return QDateTime(QDate(value.year, value.month, value.day),
                     QTime(value.hour, value.minute, value.second));
}

// Carries whole seconds only: 10:15:30.750 becomes 10:15:30, so a round trip through the engine
// type drops the milliseconds.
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
    case engine::Value::Type::Text: {
        // Decoded straight from the value: a data set holds every cell of its result this way.
        const std::string_view text = value.textView();
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case engine::Value::Type::DateTime:
        return toDateTime(value.dateTime());
    }
    // Reached only when the type matches none of the cases above; the value then reads as null.
    return QVariant();
}

engine::Value toEngineValue(const QVariant& value) {
    switch (Field::dataTypeOf(value)) {
    case Field::DataType::Float:
        return value.toDouble();
    case Field::DataType::DateTime:
        return toEngineDateTime(value.toDateTime());
    case Field::DataType::String:
        return value.toString().toStdString();
    case Field::DataType::Unknown:
        break;
    }
    // A variant of no known field type still binds: null stays null, anything else goes as its
    // text.
    return value.isNull() ? engine::Value() : engine::Value(value.toString().toStdString());
}

std::vector<StatementParameter> statementParameters(const std::vector<std::string>& engineNames) {
    std::vector<StatementParameter> parameters;
    parameters.reserve(engineNames.size());
    for (const std::string& name : engineNames)
        parameters.push_back({name, nameKey(QString::fromStdString(name))});
    return parameters;
}

engine::Params engineParams(const std::vector<StatementParameter>& parameters,
                            const std::map<QString, QVariant>& values) {
    engine::Params params;
    if (values.empty())
        return params;
    for (const StatementParameter& parameter : parameters) {
        const auto found = values.find(parameter.key);
        // Found by key but bound under the engine's own spelling: CustNo is looked up as CUSTNO
        // and set as CustNo.
        if (found != values.end())
            params.set(parameter.name, toEngineValue(found->second));
    }
    return params;
}

} // namespace platform::data
