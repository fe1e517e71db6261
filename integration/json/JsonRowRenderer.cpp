/*
 * Turns the current row of a query into an ordered list of JSON members and writes that list as
 * compact JSON text. A table of entries drives the work: each entry gives a key, a column and a
 * kind, and the field found for it is converted according to the kind. A value that does not fit
 * its kind stops the whole row with an exception naming the column, so no partial list is
 * returned. Members follow the table's order through to the text.
 */
#include "integration/json/JsonRowRenderer.h"

#include "integration/json/UDeDadosParaJSON.h"
#include "platform/core/Exception.h"
#include "platform/data/Field.h"
#include "platform/data/Query.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace integration::json {

namespace {

[[noreturn]] void unreadable(const QString& column, const char* kind, const QString& text) {
    // The three-argument arg fills all places in one pass, so a "%1" inside the column's own text
    // is left as it stands.
    throw platform::Exception(QStringLiteral("JSON: the column %1 holds \"%2\", which is not a %3")
                                  .arg(column, text, QString::fromLatin1(kind))
                                  .toStdString());
}

double numberOf(const platform::data::Field& field, const char* kind) {
    const QVariant value = field.value();
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        unreadable(field.fieldName(), kind, value.toString());
    return number;
}

// The value's own decimal digits: a number column's shortest text (the digits the database shows),
// or a text column's digits as written.
QString decimalTextOf(const platform::data::Field& field, const char* kind) {
    const QVariant value = field.value();
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        if (!std::isfinite(value.toDouble()))
            unreadable(field.fieldName(), kind, value.toString());
        // Fixed notation keeps an exponent out of the text, which the pattern below would refuse.
        text = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        break;
    default:
        text = value.toString().trimmed();
    }
    // Guarantees centsOf at least one digit before the point: "12", "12." and "-3.5" pass, while
    // ".5", "1,50", "1e3" and empty text are refused.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]*)?$"));
    if (!decimal.match(text).hasMatch())
        unreadable(field.fieldName(), kind, value.toString());
    return text;
}

// Rounds to the cent as decimals round (half away from zero: 2.675 gives 2.68), on the digits
// themselves: in binary floating point 2.675 lies just below the half and would give 2.67.
QString centsOf(const QString& decimalText) {
    QString text = decimalText;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        text.remove(0, 1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // Padding makes the third decimal readable for any input: "5" becomes "500". Digits after the
    // third can be dropped, since the third alone decides the rounding.
    fraction = (fraction + QStringLiteral("000")).left(3);
    // Whole part and cents form one digit string, so a carry crosses the point by itself: 2.675
    // gives "267", then "268".
    QString digits = whole + fraction.left(2);
    if (fraction.at(2) >= QLatin1Char('5')) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits.at(i) == QLatin1Char('9'); --i)
            digits[i] = QLatin1Char('0');
        // The carry ran through every digit: 9.995 gives "999", then "000", then "1000", which is
        // 10.00.
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }
    whole = digits.left(digits.size() - 2);
    // Leading zeros go, but one digit stays before the point: "007.5" ends as 7.50 and "0.5" as
    // 0.50.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    const QString cents = whole + QLatin1Char('.') + digits.right(2);
    // An amount that rounds to nothing loses its sign: -0.004 gives 0.00, not -0.00.
    const bool zero = digits.count(QLatin1Char('0')) == digits.size();
    return negative && !zero ? QLatin1Char('-') + cents : cents;
}

// A JSON number holds a double: its shortest text gives back the cents exactly up to 15 significant
// digits, and an amount beyond that is refused rather than altered.
QJsonValue moneyOf(const platform::data::Field& field) {
    const QString cents = centsOf(decimalTextOf(field, "money amount"));
    qsizetype significant = 0;
    for (const QChar c : cents)
        significant += c.isDigit() ? 1 : 0;
    // Counted after rounding, cents included, so at most 13 whole digits pass: 9999999999999.99 is
    // accepted, while 9999999999999.995 rounds up to 16 digits and is refused.
    if (significant > 15)
        throw platform::Exception(
            QStringLiteral(
                "JSON: the money amount %1 of the column %2 has more digits than a JSON number keeps")
                .arg(cents, field.fieldName())
                .toStdString());
    return cents.toDouble();
}

QJsonValue booleanOf(const platform::data::Field& field) {
    const QString text = field.asString().trimmed();
    if (text.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
        text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0") ||
        text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Text that is blank but not null ends here too; it is not taken as false.
    unreadable(field.fieldName(), "boolean ('S'/'N' or 1/0)", text);
}

QJsonValue dateOf(const platform::data::Field& field, bool withTime) {
    QDateTime moment = field.asDateTime();
    if (!moment.isValid()) {
        // Some drivers hand dates over as text; accept the ISO forms they use.
        const QString text = field.asString().trimmed();
        moment = QDateTime::fromString(text, Qt::ISODate);
        // An unparsable date makes this moment invalid as well, so the next check still catches
        // it.
        if (!moment.isValid())
            moment = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
        if (!moment.isValid())
            unreadable(field.fieldName(), "date", text);
    }
    // Milliseconds and any UTC offset are left out of the text.
    return withTime ? moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                    : moment.date().toString(QStringLiteral("yyyy-MM-dd"));
}

QJsonValue valueOf(const platform::data::Field& field, TJSONTipoCampo kind) {
    // Settled before the kinds are told apart, so the converters only meet fields that are not
    // null.
    if (field.isNull())
        return kind == tpString ? QJsonValue(QString()) : QJsonValue(QJsonValue::Null);
    switch (kind) {
    case tpString:
        return field.asString();
    case tpInteger:
        // A fraction is rounded, not refused: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<qint64>(std::llround(numberOf(field, "whole number")));
    case tpNumeric:
        return numberOf(field, "number");
    case tpMoney:
        return moneyOf(field);
    case tpBoolean:
        return booleanOf(field);
    case tpDate:
        return dateOf(field, false);
    case tpDateTime:
        return dateOf(field, true);
    }
    return QJsonValue(QJsonValue::Null);
}

} // namespace

JsonMembers renderCurrentRow(const StringList& table, const platform::data::Query& row) {
    JsonMembers object;
    for (int i = 0; i < table.count(); ++i) {
        // The cast is unchecked: every object in the table must be a TDeDadosParaJSON and must not
        // be null.
        const auto* entry = static_cast<const TDeDadosParaJSON*>(table.objects(i));
        // Without an API name, the table's own string serves as the key and, if no column is named
        // either, as the column to look up.
        const bool registration = entry->NomeColunaAPI().isEmpty();
        const QString key = registration ? table.strings(i) : entry->NomeColunaAPI();
        const QString column = entry->NomeColunaDataSet().trimmed();

        const platform::data::Field* field = nullptr;
        if (!column.isEmpty()) {
            field = row.findField(column);
            // Only a column named explicitly has to exist. One looked up by its key may be absent
            // and then renders like a null.
            if (!field)
                throw platform::Exception(QStringLiteral("JSON: the data set %1 has no column %2 (key %3)")
                                              .arg(row.objectName(), column, key)
                                              .toStdString());
        } else if (registration) {
            field = row.findField(key);
        }
        const TJSONTipoCampo kind = entry->TipoDoCampoJSON();
        // An entry with an API name but no column is never looked up, so it always gets the empty
        // value of its kind.
        if (field)
            object.append({key, valueOf(*field, kind)});
        else
            object.append({key, kind == tpString ? QJsonValue(QString()) : QJsonValue(QJsonValue::Null)});
    }
    return object;
}

QByteArray toJsonText(const JsonMembers& members) {
    // Each key and value is written by Qt's own writer (escaping included) inside a one-element array
    // whose brackets are then dropped.
    const auto text = [](const QJsonValue& value) {
        // QJsonDocument takes only an array or an object at the top, hence the wrapping: the text
        // a"b is written as ["a\"b"] and keeps its quotes once the brackets go.
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    };
    QByteArray json = "{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        // The comma goes before each member but the first, so an empty list gives {}.
        if (i)
            json += ',';
        json += text(members[i].first);
        json += ':';
        json += text(members[i].second);
    }
    json += '}';
    return json;
}

} // namespace integration::json
