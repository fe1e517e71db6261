#pragma once

#include <QString>

#include <cstddef>
#include <vector>

namespace platform::soap {

class TRemotable;
class InvokableRegistry;
class RemotableClassRegistry;

// Run-time descriptions of the types that travel in SOAP messages, produced by the catalogue
// generator for every class, array and enumeration, and built in for the scalars. The serializer
// works from these alone, so one writer and one reader serve every service.
enum class TypeKind {
    String,
    Integer,
    Int64,
    Short,
    Boolean,
    Double,
    Byte,
    Variant,
    Decimal,
    DateTime,
    StreamBody,
    Enumeration,
    Array,
    Class,
};

// Property flags as the registrations carry them.
enum PropertyFlag : unsigned {
    IS_OPTN = 0x1, // optional: written only once specified
    IS_UNBD = 0x2, // unbounded: an array written as repeated elements
    IS_NLBL = 0x4, // nillable: an empty value goes as a nil element
    IS_UNQL = 0x8, // unqualified: the element carries no namespace
    IS_REF = 0x80, // refers to a schema element (an embedded schema)
};

struct TypeInfo;

struct EnumInfo {
    std::vector<QString> values; // the schema's values, in the order of the C++ enumerators
    int (*get)(const void* slot);
    void (*set)(void* slot, int ordinal);
};

// A dynamic array seen through its slot (the holder's field).
struct ArrayInfo {
    const TypeInfo* element;
    std::size_t (*size)(const void* slot);
    void* (*at)(void* slot, std::size_t index); // the element's slot
    void (*resize)(void* slot, std::size_t size);
};

struct PropertyInfo {
    const char* name;
    const TypeInfo* type;
    unsigned flags;
    void* (*field)(TRemotable* object);         // the value field
    bool* (*specified)(TRemotable* object);     // the specified flag; null when not optional
    bool isSet(const TRemotable* object) const; // stored-condition: specified, or not optional
};

struct ClassInfo {
    const char* name;
    const ClassInfo* parent; // schema inheritance
    std::vector<PropertyInfo> properties;
    TRemotable* (*create)();
};

struct TypeInfo {
    TypeKind kind;
    const char* name;
    const EnumInfo* enumeration = nullptr;
    const ArrayInfo* array = nullptr;
    const ClassInfo* cls = nullptr;
    // A value slot of this type, created empty and destroyed with what it owns.
    void* (*createSlot)() = nullptr;
    void (*destroySlot)(void* slot) = nullptr;
    // Object slots only: read and replace the object a slot holds (replacing frees nothing).
    TRemotable* (*object)(const void* slot) = nullptr;
    void (*setObject)(void* slot, TRemotable* value) = nullptr;
};

// The parameters and result of an interface's operations (what the original run-time read from
// the interface's type information).
enum class ParamDirection { In, InOut, Out };

struct ParamInfo {
    const char* name;
    const TypeInfo* type;
    ParamDirection direction;
};

struct MethodInfo {
    const char* name;
    std::vector<ParamInfo> params;
    const TypeInfo* result; // null: no result
};

struct InterfaceInfo {
    const char* name;
    std::vector<MethodInfo> methods;
    const MethodInfo* method(const QString& name) const;
};

// Frees what a slot owns (objects, wrappers, object elements) and leaves it empty; plain scalars
// keep their value, strings and variants become null.
void clearSlot(const TypeInfo& type, void* slot);

// One proxy unit of the catalogue: its interfaces and its types, and its load step.
struct UnitInfo {
    const char* name;
    std::vector<const InterfaceInfo*> interfaces;
    std::vector<const TypeInfo*> types;
    void (*initialization)();                                          // once per process
    void (*registerInto)(InvokableRegistry&, RemotableClassRegistry&); // the same registrations
};

// Built-in scalar types.
namespace types {
const TypeInfo& string();
const TypeInfo& integer();
const TypeInfo& int64();
const TypeInfo& shortInteger(); // xsd:short, 16 bits
const TypeInfo& boolean();
const TypeInfo& doubleType();
const TypeInfo& byte();
const TypeInfo& variant();
const TypeInfo& decimal();
const TypeInfo& dateTime();
const TypeInfo& streamBody();
} // namespace types

} // namespace platform::soap
