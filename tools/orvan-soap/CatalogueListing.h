#pragma once

#include <QString>

// The registered catalogue as text: units in load order, each interface with its namespace, style,
// encoding, SOAP action and operations (parameters and result), then the unit's types.
QString catalogueListing();

// The points the service descriptions leave open (types named or counted without their members),
// unit by unit, so that nothing in the catalogue passes for complete when it is not.
QString catalogueGapsReport();
