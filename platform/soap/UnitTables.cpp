/*
 * Turns the constant tables of a proxy unit into run-time descriptions and into registry calls.
 * The building functions call the accessors named in the rows and store the addresses of what they
 * return, along with the rows' own name pointers, so both must outlive the descriptions.
 * Registration works on the same accessors: each row's namespace is resolved to text first, then
 * passed on with the names and the bracketed attribute text.
 */
#include "platform/soap/UnitTables.h"

#include "platform/soap/SoapClient.h"

#include <QStringList>

#include <cstring>

namespace platform::soap::tables {

namespace {

static_assert(sizeof(int) == 4, "enumerations are read as 32-bit integers");

// The slot really holds some generated enumeration type that is unknown here. Copying its bytes
// avoids reading it through an int pointer, and the assertion above keeps the size at four bytes.
int enumValue(const void* slot) {
    int value = 0;
    std::memcpy(&value, slot, sizeof value);
    return value;
}

void setEnumValue(void* slot, int ordinal) {
    std::memcpy(slot, &ordinal, sizeof ordinal);
}

QString text(const char* value) {
    return value ? QString::fromUtf8(value) : QString();
}

// Only the Interface kind uses the second argument. Rows that describe an interface or a type pass
// an empty string for it, as they have no enclosing interface to take a namespace from.
QString resolve(const NamespaceRow& row, const QString& interfaceNamespace) {
    switch (row.kind) {
    case NamespaceKind::None:
        return QString();
    case NamespaceKind::Uri:
        return QString::fromUtf8(row.text);
    case NamespaceKind::Configured:
        return configuredNamespace(row.text);
    case NamespaceKind::Interface:
        return interfaceNamespace;
    }
    return QString();
}

// Both values go in with one call, so a percent sequence inside `value` is not taken for a
// placeholder.
QString attribute(const char* key, const QString& value) {
    return QStringLiteral("%1=\"%2\"").arg(QLatin1String(key), value);
}

// The bracketed attribute text: [Namespace="...", ArrayItemName="..."], or nothing.
QString attributeText(const QStringList& pairs) {
    return pairs.isEmpty() ? QString()
                           : QLatin1Char('[') + pairs.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The namespace is resolved before anything else because the default action and the parameters of
// kind Interface are both built from it.
void registerInterface(const InterfaceRegistrationRow& row, InvokableRegistry& inv) {
    const InterfaceInfo& info = row.info();
    const QString nameSpace = resolve(row.nameSpace, QString());
    inv.RegisterInterface(info, nameSpace, text(row.encoding));
    // With namespace urn:a and action /b, the registered action is urn:a/b when
    // `actionAfterNamespace` is set and /b when it is not.
    inv.RegisterDefaultSOAPAction(info,
                                  (row.actionAfterNamespace ? nameSpace : QString()) + text(row.action));
    if (row.document)
        inv.RegisterInvokeOptions(info, ioDocument);
    for (const MethodRegistrationRow& method : row.methods) {
        const QString methodName = QString::fromUtf8(method.name);
        inv.RegisterMethodInfo(info, methodName, QString(),
                               attributeText({attribute("ReturnName", QString::fromUtf8(method.returnName))}),
                               0);
        // A parameter with namespace urn:a and item name item yields [Namespace="urn:a",
        // ArrayItemName="item"]. With kind None and no item name the list stays empty, and so does
        // the attribute text.
        for (const ParamRegistrationRow& param : method.params) {
            QStringList pairs;
            if (param.nameSpace.kind != NamespaceKind::None)
                pairs << attribute("Namespace", resolve(param.nameSpace, nameSpace));
            if (param.itemName)
                pairs << attribute("ArrayItemName", QString::fromUtf8(param.itemName));
            inv.RegisterParamInfo(info, methodName, QString::fromUtf8(param.name), QString(),
                                  attributeText(pairs), param.flags);
        }
    }
}

void registerType(const TypeRegistrationRow& row, RemotableClassRegistry& rem) {
    const TypeInfo& type = row.type();
    const QString nameSpace = resolve(row.nameSpace, QString());
    // Item names are registered for classes alone; a row that is not a class returns here and its
    // `itemNames` are not read.
    if (!row.isClass) {
        rem.RegisterXSInfo(type, nameSpace, QString::fromUtf8(row.name), text(row.externalName));
        return;
    }
    rem.RegisterXSClass(type, nameSpace, QString::fromUtf8(row.name), text(row.externalName));
    for (const ItemNameRow& item : row.itemNames)
        rem.RegisterExternalPropName(
            type, QString::fromUtf8(item.property),
            attributeText({attribute("ArrayItemName", QString::fromUtf8(item.itemName))}));
}

} // namespace

// A null `parent` marks the root of an inheritance chain. Only the class's own properties are
// listed; inherited ones are reached through the parent description.
ClassInfo classInfo(const char* name, ClassRef parent, std::span<const PropertyRow> properties,
                    TRemotable* (*create)()) {
    ClassInfo info{name, parent ? &parent() : nullptr, {}, create};
    info.properties.reserve(properties.size());
    for (const PropertyRow& row : properties)
        info.properties.push_back({row.name, &row.type(), row.flags, row.field, row.specified});
    return info;
}

// A value's position is its ordinal: in a list of A and B, ordinal 1 stands for B. Reordering the
// list without the C++ enumerators would therefore change what is sent and read.
EnumInfo enumInfo(std::initializer_list<const char*> values) {
    EnumInfo info{{}, &enumValue, &setEnumValue};
    info.values.reserve(values.size());
    for (const char* value : values)
        info.values.push_back(QString::fromUtf8(value));
    return info;
}

// Keeps the address of `values`, which must outlive the returned description. A new slot starts at
// ordinal 0, the first value of the list.
TypeInfo enumType(const char* name, const EnumInfo& values) {
    TypeInfo t{TypeKind::Enumeration, name};
    t.enumeration = &values;
    t.createSlot = [] {
        return static_cast<void*>(new int{});
    };
    t.destroySlot = [](void* slot) {
        delete static_cast<int*>(slot);
    };
    return t;
}

// The caller supplies the slot functions because only it knows the concrete array type; `array` is
// kept by address.
TypeInfo arrayType(const char* name, const ArrayInfo& array, void* (*createSlot)(),
                   void (*destroySlot)(void*)) {
    TypeInfo t{TypeKind::Array, name};
    t.array = &array;
    t.createSlot = createSlot;
    t.destroySlot = destroySlot;
    return t;
}

InterfaceInfo interfaceInfo(const char* name, std::span<const MethodRow> methods) {
    InterfaceInfo info{name, {}};
    info.methods.reserve(methods.size());
    for (const MethodRow& row : methods) {
        // A null result reference has to be tested before the call; it becomes a null result type,
        // meaning that the operation returns nothing.
        MethodInfo method{row.name, {}, row.result ? &row.result() : nullptr};
        for (const ParamRow& param : row.params)
            method.params.push_back({param.name, &param.type(), param.direction});
        info.methods.push_back(std::move(method));
    }
    return info;
}

void registerUnit(std::span<const InterfaceRegistrationRow> interfaces,
                  std::span<const TypeRegistrationRow> types, InvokableRegistry& inv,
                  RemotableClassRegistry& rem) {
    for (const InterfaceRegistrationRow& row : interfaces)
        registerInterface(row, inv);
    for (const TypeRegistrationRow& row : types)
        registerType(row, rem);
}

// Runs neither `initialization` nor `registerInto`, only stores them. The interface and type
// accessors, however, are called here, so their descriptions are obtained at this point.
UnitInfo unitInfo(const char* name, std::span<const InterfaceRef> interfaces, std::span<const TypeRef> types,
                  void (*initialization)(),
                  void (*registerInto)(InvokableRegistry&, RemotableClassRegistry&)) {
    UnitInfo info{name, {}, {}, initialization, registerInto};
    for (InterfaceRef itf : interfaces)
        info.interfaces.push_back(&itf());
    for (TypeRef type : types)
        info.types.push_back(&type());
    return info;
}

} // namespace platform::soap::tables
