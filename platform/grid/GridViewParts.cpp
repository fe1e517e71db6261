/*
 * Reads a cell value as a date, trying the variant's own type before its text.
 */
#include "platform/grid/GridViewParts.h"

#include <QDateTime>

namespace platform::grid {

QDate dateOfValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    const QString text = value.toString();
    // "2024-03-05 14:30:00.250" is cut to whole seconds; "2024-03-05T14:30" fails here and is read
    // by its first ten characters.
    const QDateTime parsed = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return parsed.isValid() ? parsed.date() : QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace platform::grid
