#pragma once

#include "platform/soap/TypeInfo.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace platform::soap {

// The bracketed attribute text of a registration: [ReturnName="x", Namespace="y", ArrayItemName="z"].
struct AttributeText {
    QString text;
    QString value(const char* key) const; // "" when absent
    static bool isWellFormed(const QString& text);
};

enum TInvokeOption { ioDocument = 1 };

struct ParamRegistration {
    QString name;
    QString externalName;
    AttributeText attributes;
    unsigned flags = 0;
};

struct MethodRegistration {
    QString name;
    QString externalName;
    AttributeText attributes;
    unsigned flags = 0;
    std::vector<ParamRegistration> params; // the parameters, then the result under its return name
    const ParamRegistration* param(const QString& name) const;
};

struct InterfaceRegistration {
    const InterfaceInfo* info = nullptr;
    QString nameSpace;
    QString encoding;
    QString soapAction; // pattern with %operationName%
    bool document = false;
    std::vector<MethodRegistration> methods;

    const MethodRegistration* method(const QString& name) const;
    QString actionFor(const QString& operation) const;
    QString returnName(const QString& operation) const; // "return" unless registered
};

// The process-wide registry of invokable interfaces. Registrations are kept for the life of the
// process: nothing is removed when the library unloads. Only the load thread writes.
class InvokableRegistry {
public:
    void RegisterInterface(const InterfaceInfo& info, const QString& nameSpace, const QString& encoding);
    void RegisterDefaultSOAPAction(const InterfaceInfo& info, const QString& action);
    void RegisterInvokeOptions(const InterfaceInfo& info, TInvokeOption option);
    void RegisterMethodInfo(const InterfaceInfo& info, const QString& method, const QString& externalName,
                            const QString& attributes, unsigned flags);
    void RegisterParamInfo(const InterfaceInfo& info, const QString& method, const QString& param,
                           const QString& externalName, const QString& attributes, unsigned flags);

    const InterfaceRegistration* find(const QString& interfaceName) const;
    const InterfaceRegistration* find(const InterfaceInfo& info) const;
    std::vector<const InterfaceRegistration*> interfaces() const; // in registration order

private:
    InterfaceRegistration& record(const InterfaceInfo& info);
    std::vector<std::unique_ptr<InterfaceRegistration>> m_interfaces;
};

struct TypeRegistration {
    const TypeInfo* type = nullptr;
    QString nameSpace;
    QString name;
    QString externalName;
    std::map<QString, QString> itemNames; // property name -> array item element name
    const QString& xmlName() const { return externalName.isEmpty() ? name : externalName; }
};

// The process-wide registry of remotable types (classes, arrays, enumerations).
class RemotableClassRegistry {
public:
    void RegisterXSInfo(const TypeInfo& type, const QString& nameSpace, const QString& name,
                        const QString& externalName = QString());
    void RegisterXSClass(const TypeInfo& type, const QString& nameSpace, const QString& name,
                         const QString& externalName = QString());
    void RegisterExternalPropName(const TypeInfo& type, const QString& property, const QString& attributes);

    const TypeRegistration* find(const TypeInfo& type) const;
    const TypeRegistration* find(const ClassInfo& cls) const;
    const TypeRegistration* find(const QString& nameSpace, const QString& xmlName) const; // first registered
    std::vector<const TypeRegistration*> types() const; // in registration order
    std::vector<const TypeRegistration*> typesInNamespace(const QString& nameSpace) const;

private:
    TypeRegistration& record(const TypeInfo& type);
    std::vector<std::unique_ptr<TypeRegistration>> m_types;
    std::map<const TypeInfo*, TypeRegistration*> m_byType;
    std::map<const ClassInfo*, TypeRegistration*> m_byClass;
};

InvokableRegistry& InvRegistry();
RemotableClassRegistry& RemClassRegistry();

} // namespace platform::soap
