/*
 * Compares two variants as numbers when both convert, otherwise as text.
 */
#include "platform/controls/Values.h"

namespace platform::controls {

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return false;
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    // "03" equals 3, but "3" and "3 kg" are compared as text.
    if (aNumber && bNumber)
        return x == y;
    return a.toString() == b.toString();
}

} // namespace platform::controls
