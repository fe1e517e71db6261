#pragma once

#include <QString>

// The registered catalogue as text: units in load order, each interface with its namespace, style,
// encoding, SOAP action and operations (parameters and result), then the unit's types.
QString catalogueListing();
