/*
 * Keeps two process-wide tables: invokable interfaces with their methods and parameters, and
 * remotable types with their XML names. Interface registrations build on each other:
 * RegisterInterface comes first, then RegisterMethodInfo, then RegisterParamInfo, and a call whose
 * predecessor is missing throws. Types need no such order, because their record is created by
 * whichever call names them first. Records are held through unique_ptr, so the pointers that
 * find() hands out stay valid while the tables grow.
 */
#include "platform/soap/Registries.h"

#include "platform/core/Exception.h"

#include <QRegularExpression>

namespace platform::soap {

namespace {

// Group 1 is the key and group 2 the value without its quotes.
const QRegularExpression& attributePattern() {
    static const QRegularExpression pattern(QStringLiteral("(\\w+)\\s*=\\s*\"([^\"]*)\""));
    return pattern;
}

} // namespace

// Walks the key and value pairs from the left and returns the first whose key matches, case
// included. For [ReturnName="x", Namespace="y"], asking for Namespace passes over the first pair
// and returns y. An attribute written with an empty value looks the same to isEmpty() as an absent
// one.
QString AttributeText::value(const char* key) const {
    QRegularExpressionMatchIterator it = attributePattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(1) == QLatin1String(key))
            return match.captured(2);
    }
    return QString();
}

// Empty text is well formed because the whole bracketed group is optional, but a pair of brackets
// needs at least one attribute inside, and a trailing comma fails. value() does not apply this
// test itself.
bool AttributeText::isWellFormed(const QString& text) {
    static const QRegularExpression whole(
        QStringLiteral("^(\\[\\s*\\w+\\s*=\\s*\"[^\"]*\"(\\s*,\\s*\\w+\\s*=\\s*\"[^\"]*\")*\\s*\\])?$"));
    return whole.match(text).hasMatch();
}

// The result points into the params vector, so a parameter added to this method later may
// invalidate it.
const ParamRegistration* MethodRegistration::param(const QString& paramName) const {
    for (const ParamRegistration& p : params)
        if (p.name == paramName)
            return &p;
    return nullptr;
}

// The first entry of that name wins. The result points into the methods vector, so registering
// another method of this interface may invalidate it.
const MethodRegistration* InterfaceRegistration::method(const QString& methodName) const {
    for (const MethodRegistration& m : methods)
        if (m.name == methodName)
            return &m;
    return nullptr;
}

// Works on a copy, so the stored pattern can serve every operation: urn:x#%operationName% with
// Echo gives urn:x#Echo. A pattern without the placeholder comes back unchanged.
QString InterfaceRegistration::actionFor(const QString& operation) const {
    QString action = soapAction;
    return action.replace(QLatin1String("%operationName%"), operation);
}

// An unknown operation, a missing ReturnName and an empty one all end in the default name.
QString InterfaceRegistration::returnName(const QString& operation) const {
    if (const MethodRegistration* m = method(operation)) {
        const QString name = m->attributes.value("ReturnName");
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("return");
}

// Matches by the address of the InterfaceInfo, not by its name, and does not create a record,
// unlike its namesake in RemotableClassRegistry. This is what enforces that RegisterInterface
// comes first.
InterfaceRegistration& InvokableRegistry::record(const InterfaceInfo& info) {
    for (auto& existing : m_interfaces)
        if (existing->info == &info)
            return *existing;
    throw Exception(std::string("SOAP: the interface ") + info.name + " is not registered");
}

// Registering the same InterfaceInfo again overwrites its namespace and encoding but keeps the
// methods, action and options already recorded.
void InvokableRegistry::RegisterInterface(const InterfaceInfo& info, const QString& nameSpace,
                                          const QString& encoding) {
    InterfaceRegistration* target = nullptr;
    for (auto& existing : m_interfaces)
        if (existing->info == &info)
            target = existing.get();
    if (!target) {
        m_interfaces.push_back(std::make_unique<InterfaceRegistration>());
        target = m_interfaces.back().get();
        target->info = &info;
    }
    target->nameSpace = nameSpace;
    target->encoding = encoding;
}

void InvokableRegistry::RegisterDefaultSOAPAction(const InterfaceInfo& info, const QString& action) {
    record(info).soapAction = action;
}

void InvokableRegistry::RegisterInvokeOptions(const InterfaceInfo& info, TInvokeOption option) {
    record(info).document = option == ioDocument;
}

// The name must be one the InterfaceInfo knows, so a misspelt operation fails at registration and
// not at the first call. A repeated registration appends a second entry, which method() does not
// reach because it stops at the first.
void InvokableRegistry::RegisterMethodInfo(const InterfaceInfo& info, const QString& method,
                                           const QString& externalName, const QString& attributes,
                                           unsigned flags) {
    if (!info.method(method))
        throw Exception(std::string("SOAP: ") + info.name + " has no operation " + method.toStdString());
    InterfaceRegistration& target = record(info);
    // The last pair of braces leaves the parameter list empty for RegisterParamInfo to fill.
    target.methods.push_back({method, externalName, {attributes}, flags, {}});
}

// Parameters are appended in the order of the calls to the first method entry of that name. The
// parameter name itself is not checked against the InterfaceInfo.
void InvokableRegistry::RegisterParamInfo(const InterfaceInfo& info, const QString& method,
                                          const QString& param, const QString& externalName,
                                          const QString& attributes, unsigned flags) {
    InterfaceRegistration& target = record(info);
    for (MethodRegistration& m : target.methods)
        if (m.name == method) {
            m.params.push_back({param, externalName, {attributes}, flags});
            return;
        }
    throw Exception(std::string("SOAP: ") + info.name + "." + method.toStdString() +
                    " has no method information to add a parameter to");
}

const InterfaceRegistration* InvokableRegistry::find(const QString& interfaceName) const {
    for (const auto& existing : m_interfaces)
        if (QLatin1String(existing->info->name) == interfaceName)
            return existing.get();
    return nullptr;
}

const InterfaceRegistration* InvokableRegistry::find(const InterfaceInfo& info) const {
    for (const auto& existing : m_interfaces)
        if (existing->info == &info)
            return existing.get();
    return nullptr;
}

std::vector<const InterfaceRegistration*> InvokableRegistry::interfaces() const {
    std::vector<const InterfaceRegistration*> all;
    for (const auto& existing : m_interfaces)
        all.push_back(existing.get());
    return all;
}

// Finds the record of a type by its address or creates an empty one. m_types owns the records;
// both maps hold plain pointers to them.
TypeRegistration& RemotableClassRegistry::record(const TypeInfo& type) {
    auto found = m_byType.find(&type);
    if (found != m_byType.end())
        return *found->second;
    m_types.push_back(std::make_unique<TypeRegistration>());
    TypeRegistration* registration = m_types.back().get();
    registration->type = &type;
    m_byType[&type] = registration;
    // Types without a ClassInfo stay out of this index. If two TypeInfos share a class, the one
    // recorded later takes the entry.
    if (type.cls)
        m_byClass[type.cls] = registration;
    return *registration;
}

void RemotableClassRegistry::RegisterXSInfo(const TypeInfo& type, const QString& nameSpace,
                                            const QString& name, const QString& externalName) {
    TypeRegistration& registration = record(type);
    registration.nameSpace = nameSpace;
    registration.name = name;
    registration.externalName = externalName;
}

void RemotableClassRegistry::RegisterXSClass(const TypeInfo& type, const QString& nameSpace,
                                             const QString& name, const QString& externalName) {
    if (type.kind != TypeKind::Class)
        throw Exception(std::string("SOAP: ") + type.name + " is not a class");
    RegisterXSInfo(type, nameSpace, name, externalName);
}

// Text without ArrayItemName stores an empty name for the property, so an entry in itemNames does
// not prove that a name was given.
void RemotableClassRegistry::RegisterExternalPropName(const TypeInfo& type, const QString& property,
                                                      const QString& attributes) {
    record(type).itemNames[property] = AttributeText{attributes}.value("ArrayItemName");
}

const TypeRegistration* RemotableClassRegistry::find(const TypeInfo& type) const {
    auto found = m_byType.find(&type);
    return found == m_byType.end() ? nullptr : found->second;
}

const TypeRegistration* RemotableClassRegistry::find(const ClassInfo& cls) const {
    auto found = m_byClass.find(&cls);
    return found == m_byClass.end() ? nullptr : found->second;
}

// Searches the records themselves, since their names may be set or changed after creation. An
// external name hides the plain one: a type named A with external name B is found as B, not as A.
const TypeRegistration* RemotableClassRegistry::find(const QString& nameSpace, const QString& xmlName) const {
    for (const auto& registration : m_types)
        if (registration->nameSpace == nameSpace && registration->xmlName() == xmlName)
            return registration.get();
    return nullptr;
}

std::vector<const TypeRegistration*> RemotableClassRegistry::types() const {
    std::vector<const TypeRegistration*> all;
    for (const auto& registration : m_types)
        all.push_back(registration.get());
    return all;
}

std::vector<const TypeRegistration*>
RemotableClassRegistry::typesInNamespace(const QString& nameSpace) const {
    std::vector<const TypeRegistration*> matching;
    for (const auto& registration : m_types)
        if (registration->nameSpace == nameSpace)
            matching.push_back(registration.get());
    return matching;
}

// A function-local static is built on the first call, so registrations that run during static
// initialisation find it ready whatever the order of the translation units.
InvokableRegistry& InvRegistry() {
    static InvokableRegistry registry;
    return registry;
}

RemotableClassRegistry& RemClassRegistry() {
    static RemotableClassRegistry registry;
    return registry;
}

} // namespace platform::soap
