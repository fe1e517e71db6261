/*
 * Describes the built-in scalar types and answers two small lookups on the generated descriptions.
 * Each type accessor builds its description on the first call and then returns the same static
 * object, so callers may keep its address. Since slots travel as void pointers, the create and
 * destroy functions of one description belong together: a slot made by one type must be freed
 * through that same type.
 */
#include "platform/soap/TypeInfo.h"

#include "platform/soap/Remotable.h"

#include <QVariant>

namespace platform::soap {

// Without a flag accessor the property counts as set. The cast is there because the accessor takes
// a mutable object; the flag is only read here.
bool PropertyInfo::isSet(const TRemotable* object) const {
    return !specified || *specified(const_cast<TRemotable*>(object));
}

// The match is exact, case included, and the first of two equal names wins. The pointer leads into
// `methods`, so changing that vector invalidates it.
const MethodInfo* InterfaceInfo::method(const QString& methodName) const {
    for (const MethodInfo& m : methods)
        if (QLatin1String(m.name) == methodName)
            return &m;
    return nullptr;
}

namespace types {

namespace {

// The slot is the value itself, and the braces zero it: a new int slot holds 0, a bool slot false.
template <class T> TypeInfo scalar(TypeKind kind, const char* name) {
    TypeInfo t{kind, name};
    t.createSlot = [] {
        return static_cast<void*>(new T{});
    };
    t.destroySlot = [](void* slot) {
        delete static_cast<T*>(slot);
    };
    return t;
}

// Wrapper values are held by reference, like objects: a slot is a pointer that owns its value.
template <class T> TypeInfo wrapper(TypeKind kind, const char* name) {
    TypeInfo t{kind, name};
    t.createSlot = [] {
        return static_cast<void*>(new T*(nullptr));
    };
    // The slot owns two allocations, the value and the pointer to it; a slot never filled holds
    // null, which delete accepts.
    t.destroySlot = [](void* slot) {
        T** value = static_cast<T**>(slot);
        delete *value;
        delete value;
    };
    return t;
}

} // namespace

const TypeInfo& string() {
    static const TypeInfo t = scalar<QString>(TypeKind::String, "string");
    return t;
}
const TypeInfo& integer() {
    static const TypeInfo t = scalar<int>(TypeKind::Integer, "int");
    return t;
}
const TypeInfo& int64() {
    static const TypeInfo t = scalar<qint64>(TypeKind::Int64, "long");
    return t;
}
const TypeInfo& shortInteger() {
    static const TypeInfo t = scalar<qint16>(TypeKind::Short, "short");
    return t;
}
const TypeInfo& boolean() {
    static const TypeInfo t = scalar<bool>(TypeKind::Boolean, "boolean");
    return t;
}
const TypeInfo& doubleType() {
    static const TypeInfo t = scalar<double>(TypeKind::Double, "double");
    return t;
}
const TypeInfo& byte() {
    static const TypeInfo t = scalar<quint8>(TypeKind::Byte, "unsignedByte");
    return t;
}
const TypeInfo& variant() {
    static const TypeInfo t = scalar<QVariant>(TypeKind::Variant, "anyType");
    return t;
}
const TypeInfo& decimal() {
    static const TypeInfo t = wrapper<TXSDecimal>(TypeKind::Decimal, "decimal");
    return t;
}
const TypeInfo& dateTime() {
    static const TypeInfo t = wrapper<TXSDateTime>(TypeKind::DateTime, "dateTime");
    return t;
}
const TypeInfo& streamBody() {
    static const TypeInfo t = wrapper<StreamBody>(TypeKind::StreamBody, "base64Binary");
    return t;
}

} // namespace types

} // namespace platform::soap
