#pragma once

#include "platform/soap/Registries.h"
#include "platform/soap/TypeInfo.h"

#include <QString>

#include <initializer_list>
#include <span>

namespace platform::soap {

class TRemotable;

// A generated proxy unit describes its types, interfaces and registrations as constant tables; the
// functions below turn them into the run-time descriptions and registry calls. Tables cost the
// compiler next to nothing, where the same content written as code per type made the largest unit
// one of the slowest and hungriest compiles of the project.
namespace tables {

using TypeRef = const TypeInfo& (*)();
using ClassRef = const ClassInfo& (*)();
using InterfaceRef = const InterfaceInfo& (*)();

struct PropertyRow {
    const char* name;
    TypeRef type;
    unsigned flags;
    void* (*field)(TRemotable* object);
    bool* (*specified)(TRemotable* object); // null when the property is not optional
};

ClassInfo classInfo(const char* name, ClassRef parent, std::span<const PropertyRow> properties,
                    TRemotable* (*create)());

// Every generated enumeration is an `enum class : int`; its slots are read and written through
// their object representation, so that one implementation serves them all.
EnumInfo enumInfo(std::initializer_list<const char*> values);
TypeInfo enumType(const char* name, const EnumInfo& values);
TypeInfo arrayType(const char* name, const ArrayInfo& array, void* (*createSlot)(),
                   void (*destroySlot)(void*));

struct ParamRow {
    const char* name;
    TypeRef type;
    ParamDirection direction;
};

struct MethodRow {
    const char* name;
    std::span<const ParamRow> params;
    TypeRef result; // null: no result
};

InterfaceInfo interfaceInfo(const char* name, std::span<const MethodRow> methods);

// Where a registered element's namespace comes from.
enum class NamespaceKind : unsigned char {
    None,       // no namespace attribute
    Uri,        // the text itself
    Configured, // held in the settings file under the interface named by the text
    Interface,  // the registering interface's own namespace
};

struct NamespaceRow {
    NamespaceKind kind;
    const char* text;
};

struct ParamRegistrationRow {
    const char* name; // a parameter, or the result under its return name
    NamespaceRow nameSpace;
    const char* itemName; // the array item element name; null when it has none of its own
    unsigned flags;
};

struct MethodRegistrationRow {
    const char* name;
    const char* returnName;
    std::span<const ParamRegistrationRow> params;
};

struct InterfaceRegistrationRow {
    InterfaceRef info;
    NamespaceRow nameSpace;
    const char* encoding;
    const char* action;
    bool actionAfterNamespace; // the action pattern follows the interface's namespace
    bool document;
    std::span<const MethodRegistrationRow> methods; // empty: no per-operation registrations
};

struct ItemNameRow {
    const char* property;
    const char* itemName;
};

struct TypeRegistrationRow {
    TypeRef type;
    bool isClass;
    NamespaceRow nameSpace;
    const char* name;
    const char* externalName; // null: none
    std::span<const ItemNameRow> itemNames;
};

// Makes the registry calls of one unit's load step, interfaces first, each in the order written.
void registerUnit(std::span<const InterfaceRegistrationRow> interfaces,
                  std::span<const TypeRegistrationRow> types, InvokableRegistry& inv,
                  RemotableClassRegistry& rem);

UnitInfo unitInfo(const char* name, std::span<const InterfaceRef> interfaces, std::span<const TypeRef> types,
                  void (*initialization)(),
                  void (*registerInto)(InvokableRegistry&, RemotableClassRegistry&));

} // namespace tables

} // namespace platform::soap
