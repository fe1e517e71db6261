#pragma once

#include <QVariant>

namespace platform::controls {

// Whether two values stand for the same thing to the operator: numbers by value (a key read as 3.0
// is the key 3, a tick stored as "1" is the tick 1), anything else by its text. Null equals nothing.
bool sameValue(const QVariant& a, const QVariant& b);

} // namespace platform::controls
