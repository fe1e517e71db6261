#pragma once

// Internal to the data-set layer: how engine values and Qt variants map onto each other.

#include <engine/Connection.h>

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <map>
#include <string>
#include <vector>

namespace platform::data {

QVariant toVariant(const engine::Value& value);
engine::Value toEngineValue(const QVariant& value);
QDateTime toDateTime(const engine::DateTime& value);
engine::DateTime toEngineDateTime(const QDateTime& value);

// A parameter the statement uses: its name for the engine and the key of the query's values. A screen
// runs the same statement once per line it releases; the key is made once per statement, not per run.
struct StatementParameter {
    std::string name;
    QString key; // upper-case
};
std::vector<StatementParameter> statementParameters(const std::vector<std::string>& engineNames);

// Binds the parameters the statement uses; a name never set is left unbound, so the engine reports it.
engine::Params engineParams(const std::vector<StatementParameter>& parameters,
                            const std::map<QString, QVariant>& values);

} // namespace platform::data
