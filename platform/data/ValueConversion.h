#pragma once

// Internal to the data-set layer: how engine values and Qt variants map onto each other.

#include <engine/Connection.h>

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <map>

namespace platform::data {

QVariant toVariant(const engine::Value& value);
engine::Value toEngineValue(const QVariant& value);
QDateTime toDateTime(const engine::DateTime& value);
engine::DateTime toEngineDateTime(const QDateTime& value);

// Binds the parameters the statement uses; a name never set is left unbound, so the engine reports it.
engine::Params engineParams(const std::vector<std::string>& parameterNames,
                            const std::map<QString, QVariant>& values);

} // namespace platform::data
