#pragma once

#include "platform/soap/Registries.h"
#include "platform/soap/TypeInfo.h"

#include <QByteArray>

#include <vector>

namespace platform::soap {

inline constexpr const char* soapEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* soapEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* xsiNs = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* xsdNs = "http://www.w3.org/2001/XMLSchema";
// The schema-instance namespaces toolkits still write (the 2000 and 1999 drafts besides 2001).
inline constexpr const char* xsiNamespaces[] = {xsiNs, "http://www.w3.org/2000/10/XMLSchema-instance",
                                                "http://www.w3.org/1999/XMLSchema-instance"};

// One argument of a call: its type and the slot that holds (or receives) its value.
struct Argument {
    const TypeInfo* type = nullptr;
    void* slot = nullptr;
};

// Writes the request envelope of one operation from the registrations: document/literal or
// RPC/encoded as the interface registered, in the interface's character encoding. `args` follows
// the method's parameters; out parameters are not written.
QByteArray writeRequest(const InterfaceRegistration& registration, const MethodInfo& method,
                        const std::vector<Argument>& args);

// Reads the answer to `method` into the in-out and out argument slots and the result slot (which may
// be null when the method has no result). An optional member that is absent keeps its specified flag
// false; a nil element sets the flag and leaves the value empty (null string, null object). Throws
// SoapError: Fault for a SOAP fault, Malformed for anything that is not a well-formed answer.
void readResponse(const QByteArray& xml, const InterfaceRegistration& registration, const MethodInfo& method,
                  const std::vector<Argument>& args, const Argument& result);

// One value as a standalone element (document style, qualified by its registered namespace), and
// back: the serializer's rules without an envelope, for tools and tests.
QByteArray writeElement(const QString& name, const TypeInfo& type, const void* slot, unsigned flags = 0);
void readElement(const QByteArray& xml, const TypeInfo& type, void* slot);

// The wire text of a scalar, a wrapper or an enumeration value.
QString scalarText(const TypeInfo& type, const void* slot);

} // namespace platform::soap
