#pragma once

#include "integration/json/StringList.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>

namespace platform::data {
class Query;
}

namespace integration::json {

// Turns the current row of a data set into the members of one mapping table's JSON object, in the
// table's order (a sender walks the table by index and emits the keys in that order). Formats per kind:
//   tpString   the column's text ("" for a null column)
//   tpInteger  a JSON integer (the value rounded)
//   tpNumeric  a JSON number as stored
//   tpMoney    a JSON number rounded to the cent as decimals round (2.675 gives 2.68), on the
//              value's decimal digits, never in binary floating point
//   tpBoolean  true/false, read from 'S'/'N' (either case), 1/0, or true/false texts
//   tpDate     "yyyy-MM-dd"; tpDateTime "yyyy-MM-ddTHH:mm:ss" (local time, no zone)
// A null column of a kind other than text gives JSON null. An entry without a source column (empty
// or a single blank) gives "" for text kinds and null otherwise. In the registration tables the entry
// name is the key; there a column of that name feeds the value when the row has one.
// Throws platform::Exception naming the column when a named column is missing from the row or a
// value cannot be read as its kind.
using JsonMembers = QList<QPair<QString, QJsonValue>>;
JsonMembers renderCurrentRow(const StringList& table, const platform::data::Query& row);

// The members as one compact JSON object text, in their order (QJsonObject would sort the keys).
QByteArray toJsonText(const JsonMembers& members);

} // namespace integration::json
