/*
 * Checks and converts the text of decimals and date-times, empties a slot whose type is known only
 * through a TypeInfo, and builds such TypeInfos. The setters replace their value only after the
 * new text has passed, so a failed one leaves the old value in place.
 */
#include "platform/soap/Remotable.h"

#include "platform/core/Exception.h"

#include <QRegularExpression>
#include <QVariant>

namespace platform::soap {

TXSDecimal::TXSDecimal(const QString& text) {
    setDecimalString(text);
}

// Accepts 12, 12. and .5 with an optional sign, but no exponent, no comma and no empty text.
// Trailing zeros stay: 0.10 is kept as 0.10.
void TXSDecimal::setDecimalString(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        throw Exception("SOAP: \"" + text.left(40).toStdString() + "\" is not a decimal");
    m_text = trimmed;
}

QString TXSDateTime::NativeToXS() const {
    return m_value.toString(Qt::ISODateWithMs);
}

void TXSDateTime::XSToNative(const QString& text) {
    QDateTime value = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    // The second format is tried only when the first one fails.
    if (!value.isValid())
        value = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!value.isValid())
        throw Exception("SOAP: \"" + text.left(40).toStdString() + "\" is not a date-time");
    m_value = value;
}

void clearSlot(const TypeInfo& type, void* slot) {
    switch (type.kind) {
    case TypeKind::String:
        *static_cast<QString*>(slot) = QString();
        return;
    case TypeKind::Variant:
        *static_cast<QVariant*>(slot) = QVariant();
        return;
    // The slot is set to null before the delete, so it does not point at an object that is being
    // destroyed.
    case TypeKind::Class: {
        TRemotable* owned = type.object(slot);
        type.setObject(slot, nullptr);
        delete owned;
        return;
    }
    case TypeKind::Decimal:
        freeObject(*static_cast<TXSDecimal**>(slot));
        return;
    case TypeKind::DateTime:
        freeObject(*static_cast<TXSDateTime**>(slot));
        return;
    case TypeKind::StreamBody:
        freeObject(*static_cast<StreamBody**>(slot));
        return;
    case TypeKind::Array: {
        const ArrayInfo& array = *type.array;
        // The elements are cleared before the resize, which would drop pointers without freeing
        // what they own. An array of arrays is handled by the recursion.
        for (std::size_t i = 0; i < array.size(slot); ++i)
            clearSlot(*array.element, array.at(slot, i));
        array.resize(slot, 0);
        return;
    }
    // The remaining kinds keep the value they had.
    default:
        return;
    }
}

TypeInfo objectType(const char* name, const ClassInfo& cls, void* (*createSlot)(), void (*destroySlot)(void*),
                    TRemotable* (*object)(const void*), void (*setObject)(void*, TRemotable*)) {
    TypeInfo t{TypeKind::Class, name};
    t.cls = &cls;
    t.createSlot = createSlot;
    t.destroySlot = destroySlot;
    t.object = object;
    t.setObject = setObject;
    return t;
}

// The copy has an address of its own, and the type registry is keyed by address, so it can be
// registered separately from its base.
TypeInfo namedType(const char* name, const TypeInfo& base) {
    TypeInfo t = base;
    t.name = name;
    return t;
}

} // namespace platform::soap
