/*
 * Turns a call's in-memory arguments into the bytes of a SOAP request, walking each value through
 * its type description instead of through per-type code. writeRequest opens the envelope and
 * operation element, then hands each argument that is sent to one Writer, which recurses through
 * classes, arrays and scalars. That Writer shares the XML stream with its caller, so namespaces
 * and attributes have to be written while the matching start tag is still open. One flag switches
 * the whole walk between document style, with qualified elements, and RPC/encoded style, with
 * typed ones. writeElement runs the same walk for a single value outside an envelope.
 */
#include "platform/soap/Envelope.h"

#include "platform/soap/Remotable.h"
#include "platform/soap/SoapError.h"

#include <QStringEncoder>
#include <QVariant>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <set>

namespace platform::soap {

namespace {

// Recursion starts in value and comes back to it from repeated, items and members, so nil handling
// and element naming are decided in one place. Slots are untyped pointers, and the TypeInfo passed
// alongside must describe exactly what the slot holds, because every cast relies on it.
class Writer {
public:
    Writer(QXmlStreamWriter& xml, bool document)
        : m_xml(xml)
        , m_document(document)
        , m_types(RemClassRegistry()) {}

    // One element for a value. `ns` is the namespace the element belongs to when qualified.
    void value(const QString& ns, const QString& name, const TypeInfo& type, const void* slot, unsigned flags,
               const QString& itemName) {
        // Emptiness is settled before the start tag is written. A nillable empty value becomes a
        // nil element, while an empty class or wrapper without IS_NLBL leaves no trace. Null
        // strings, null variants and empty arrays go on: a null string ends up as an empty
        // element. Because null pointers stop here, content can dereference objects and wrappers
        // unchecked.
        if (isEmpty(type, slot)) {
            if (flags & IS_NLBL) {
                start(ns, name, flags);
                m_xml.writeAttribute(QLatin1String(xsiNs), QStringLiteral("nil"), QStringLiteral("true"));
                m_xml.writeEndElement();
                return;
            }
            if (type.kind == TypeKind::Class || isWrapper(type))
                return; // nothing to send and no way to say "empty"
        }
        // Only document style flattens an unbounded array: three entries become three sibling
        // elements with this name and no enclosing one. An empty array without IS_NLBL then writes
        // nothing at all. In RPC style the same array keeps its enclosing element.
        if (type.kind == TypeKind::Array && (flags & IS_UNBD) && m_document) {
            repeated(ns, name, type, slot, flags);
            return;
        }
        start(ns, name, flags);
        content(type, slot, itemName);
        m_xml.writeEndElement();
    }

private:
    // These kinds keep a pointer in the slot, not the value itself, so they can be null just like
    // a class.
    static bool isWrapper(const TypeInfo& type) {
        return type.kind == TypeKind::Decimal || type.kind == TypeKind::DateTime ||
               type.kind == TypeKind::StreamBody;
    }

    // A string counts as empty only when it is null; a non-null string of length zero is sent as
    // an ordinary value. Numbers, booleans and enumerations have no empty state and fall to the
    // default.
    static bool isEmpty(const TypeInfo& type, const void* slot) {
        switch (type.kind) {
        case TypeKind::String:
            return static_cast<const QString*>(slot)->isNull();
        case TypeKind::Variant:
            return static_cast<const QVariant*>(slot)->isNull();
        case TypeKind::Class:
            return type.object(slot) == nullptr;
        case TypeKind::Decimal:
        case TypeKind::DateTime:
        case TypeKind::StreamBody:
            return *static_cast<const void* const*>(slot) == nullptr;
        case TypeKind::Array:
            return type.array->size(slot) == 0;
        default:
            return false;
        }
    }

    // RPC style ignores the namespace, so its parameter and member elements are unqualified
    // whatever the caller passes.
    void start(const QString& ns, const QString& name, unsigned flags) {
        if (m_document && !(flags & IS_UNQL) && !ns.isEmpty())
            m_xml.writeStartElement(ns, name);
        else
            m_xml.writeStartElement(name);
    }

    // IS_UNBD is cleared for the entries, so an entry that is itself an array gets its own element
    // instead of being flattened into the same run. IS_NLBL is kept, so null entries of a nillable
    // array still appear, as nil elements.
    void repeated(const QString& ns, const QString& name, const TypeInfo& type, const void* slot,
                  unsigned flags) {
        const ArrayInfo& array = *type.array;
        // The array accessor takes a non-const slot; the entry is only read here.
        void* mutableSlot = const_cast<void*>(slot);
        for (std::size_t i = 0; i < array.size(slot); ++i)
            value(ns, name, *array.element, array.at(mutableSlot, i), flags & ~IS_UNBD & ~IS_OPTN, QString());
    }

    QString xmlTypeName(const TypeInfo& type) const {
        if (const TypeRegistration* registration = m_types.find(type))
            return registration->xmlName();
        return QString::fromLatin1(type.name);
    }

    // A type without a registration is taken to be a schema built-in, which is why qualifiedType
    // gives it the xsd prefix.
    QString typeNamespace(const TypeInfo& type) const {
        if (const TypeRegistration* registration = m_types.find(type))
            return registration->nameSpace;
        return QString::fromLatin1(xsdNs);
    }

    // RPC/encoded names each value's type.
    void typeAttribute(const TypeInfo& type, const void* slot) {
        if (m_document)
            return;
        if (type.kind == TypeKind::Array) {
            const TypeInfo& element = *type.array->element;
            m_xml.writeAttribute(QLatin1String(xsiNs), QStringLiteral("type"),
                                 QStringLiteral("SOAP-ENC:Array"));
            // The size is part of the type name: four entries of a registered element type in the
            // operation's namespace give NS1:, the type's XML name and [4]. The argument is built
            // before writeAttribute runs, so a namespace declaration made by prefixFor lands ahead
            // of this attribute in the same tag.
            m_xml.writeAttribute(QLatin1String(soapEncodingNs), QStringLiteral("arrayType"),
                                 qualifiedType(element) + QStringLiteral("[%1]").arg(type.array->size(slot)));
            return;
        }
        if (type.kind == TypeKind::Variant)
            return; // written with the value, which decides it
        m_xml.writeAttribute(QLatin1String(xsiNs), QStringLiteral("type"), qualifiedType(type));
    }

    // May write a namespace declaration through prefixFor, so call it only while the element's
    // start tag is open.
    QString qualifiedType(const TypeInfo& type) {
        const QString ns = typeNamespace(type);
        if (ns == QLatin1String(xsdNs))
            return QStringLiteral("xsd:") + xmlTypeName(type);
        const QString prefix = prefixFor(ns);
        return prefix + QLatin1Char(':') + xmlTypeName(type);
    }

    // The fallback is reached, for instance, when an object's own class has properties that the
    // declared parameter type lacks, since collect saw only the declared types. The local prefix
    // is not stored in m_prefixes: its declaration ends with the element, so a sibling must
    // declare the namespace again under the next number.
    QString prefixFor(const QString& ns) {
        auto found = m_prefixes.find(ns);
        if (found != m_prefixes.end())
            return found->second;
        // Not declared on the operation element: declare it on this element only.
        const QString prefix = QStringLiteral("NSL%1").arg(++m_localPrefixes);
        m_xml.writeNamespace(ns, prefix);
        return prefix;
    }

public:
    // RPC/encoded names types in attribute values, where the writer cannot declare prefixes by
    // itself: every namespace the operation's types use is declared once on the operation element.
    void declareTypeNamespaces(const MethodInfo& method, const QString& operationNs) {
        // The caller has already declared NS1 on the operation element, so it is only recorded
        // here. Call this right after that start tag and before any parameter, or the declarations
        // would land on another element.
        m_prefixes[operationNs] = QStringLiteral("NS1");
        std::set<const TypeInfo*> visited;
        for (const ParamInfo& param : method.params)
            collect(*param.type, visited);
        if (method.result)
            collect(*method.result, visited);
    }

private:
    void collect(const TypeInfo& type, std::set<const TypeInfo*>& visited) {
        // Stops the recursion for classes that refer to themselves, directly or through an array,
        // and skips types already handled.
        if (!visited.insert(&type).second)
            return;
        const QString ns = typeNamespace(type);
        if (ns != QLatin1String(xsdNs) && !m_prefixes.count(ns)) {
            // Numbering follows the map size: with only the operation's namespace recorded the
            // size is 1, so the next namespace becomes NS2, then NS3.
            const QString prefix = QStringLiteral("NS%1").arg(m_prefixes.size() + 1);
            m_xml.writeNamespace(ns, prefix);
            m_prefixes[ns] = prefix;
        }
        if (type.array)
            collect(*type.array->element, visited);
        // Inherited properties are written too, so the types used by the base classes are
        // collected as well.
        for (const ClassInfo* cls = type.cls; cls; cls = cls->parent)
            for (const PropertyInfo& property : cls->properties)
                collect(*property.type, visited);
    }

    void content(const TypeInfo& type, const void* slot, const QString& itemName) {
        // Attributes must come before any child element or text, as the first of those closes the
        // start tag.
        typeAttribute(type, slot);
        switch (type.kind) {
        case TypeKind::Class:
            members(*type.object(slot));
            return;
        case TypeKind::Array:
            items(type, slot, itemName);
            return;
        case TypeKind::Variant:
            variantContent(*static_cast<const QVariant*>(slot));
            return;
        default:
            m_xml.writeCharacters(scalarText(type, slot));
        }
    }

    // The type attribute is written in both styles, because the declared type says nothing about
    // what the variant holds. Both integer types listed go out as xsd:long; a type not listed is
    // sent as its string form under xsd:string.
    void variantContent(const QVariant& v) {
        QString xsdType = QStringLiteral("xsd:string");
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            xsdType = QStringLiteral("xsd:long");
            break;
        case QMetaType::Double:
            xsdType = QStringLiteral("xsd:double");
            break;
        case QMetaType::Bool:
            xsdType = QStringLiteral("xsd:boolean");
            break;
        default:
            break;
        }
        m_xml.writeAttribute(QLatin1String(xsiNs), QStringLiteral("type"), xsdType);
        m_xml.writeCharacters(v.typeId() == QMetaType::Bool
                                  ? (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"))
                                  : v.toString());
    }

    void items(const TypeInfo& type, const void* slot, const QString& itemName) {
        const ArrayInfo& array = *type.array;
        // A registered item name wins. Otherwise document style uses the element type's XML name
        // and RPC style uses the fixed word item.
        const QString name = !itemName.isEmpty() ? itemName
                             : m_document        ? xmlTypeName(*array.element)
                                                 : QStringLiteral("item");
        const QString ns = m_document ? typeNamespace(type) : QString();
        void* mutableSlot = const_cast<void*>(slot);
        // Entries are nillable whatever the array's own flags say, so a null object in the middle
        // is written as nil and the later entries keep their positions. With IS_UNBD absent,
        // nested arrays get nested elements.
        for (std::size_t i = 0; i < array.size(slot); ++i)
            value(ns, name, *array.element, array.at(mutableSlot, i), IS_NLBL, QString());
    }

    // Starts from the class the object itself reports, not the declared one, so properties added
    // by a derived class are sent too.
    void members(const TRemotable& object) { members(object, object.classInfo()); }

    void members(const TRemotable& object, const ClassInfo& cls) {
        // Base class properties come first, matching the order of an XML Schema extension. Each
        // level looks up its own registration, so inherited members keep the namespace and item
        // names of the class that declares them.
        if (cls.parent)
            members(object, *cls.parent);
        const TypeRegistration* registration = m_types.find(cls);
        const QString ns = registration ? registration->nameSpace : QString();
        auto* mutableObject = const_cast<TRemotable*>(&object);
        for (const PropertyInfo& property : cls.properties) {
            if (!property.isSet(&object))
                continue;
            QString itemName;
            if (registration) {
                auto found = registration->itemNames.find(QLatin1String(property.name));
                if (found != registration->itemNames.end())
                    itemName = found->second;
            }
            // The string already contains the complete element, so neither the property's name nor
            // a surrounding element is written.
            if ((property.flags & IS_REF) && property.type->kind == TypeKind::String) {
                embedded(*static_cast<const QString*>(property.field(mutableObject)));
                continue;
            }
            value(ns, QLatin1String(property.name), *property.type, property.field(mutableObject),
                  property.flags, itemName);
        }
    }

    // A reference to a schema element holds that element's XML (an embedded schema): it is copied
    // in token by token, so that only well-formed XML can reach the envelope.
    void embedded(const QString& xml) {
        // An empty string means there is nothing to embed; the reader would report it as a
        // premature end of document and the call would throw.
        if (xml.isEmpty())
            return;
        QXmlStreamReader reader(xml);
        reader.setNamespaceProcessing(false); // prefixes and declarations go through as written
        int depth = 0;
        while (!reader.atEnd() && !reader.hasError()) {
            switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                m_xml.writeStartElement(reader.qualifiedName().toString());
                for (const QXmlStreamAttribute& attribute : reader.attributes())
                    m_xml.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                m_xml.writeEndElement();
                break;
            case QXmlStreamReader::Characters:
                // Text outside the root element, such as trailing line breaks, is dropped.
                // Comments, processing instructions and document type declarations fall to the
                // default case and are not copied either.
                if (depth > 0)
                    m_xml.writeCharacters(reader.text().toString());
                break;
            default:
                break;
            }
        }
        // Part of the element may already be in the stream by now. The exception leaves
        // writeRequest, whose text buffer is local, so no partial envelope is returned.
        if (reader.hasError())
            throw SoapError(SoapError::Kind::Usage,
                            QStringLiteral("SOAP: an embedded element is not well-formed XML: %1")
                                .arg(reader.errorString()));
    }

public:
    // Wrapper kinds are dereferenced without a check, so their pointer must not be null; value
    // guarantees that inside the Writer, other callers must do so themselves.
    static QString scalarText(const TypeInfo& type, const void* slot) {
        switch (type.kind) {
        case TypeKind::String:
            return *static_cast<const QString*>(slot);
        case TypeKind::Integer:
            return QString::number(*static_cast<const int*>(slot));
        case TypeKind::Int64:
            return QString::number(*static_cast<const qint64*>(slot));
        case TypeKind::Short:
            return QString::number(*static_cast<const qint16*>(slot));
        case TypeKind::Byte:
            return QString::number(*static_cast<const quint8*>(slot));
        case TypeKind::Boolean:
            return *static_cast<const bool*>(slot) ? QStringLiteral("true") : QStringLiteral("false");
        case TypeKind::Double:
            // Shortest form that reads back as the same double, so 0.1 is sent as 0.1 without a
            // tail of rounding digits.
            return QString::number(*static_cast<const double*>(slot), 'g', QLocale::FloatingPointShortest);
        case TypeKind::Decimal:
            return (*static_cast<TXSDecimal* const*>(slot))->DecimalString();
        case TypeKind::DateTime:
            return (*static_cast<TXSDateTime* const*>(slot))->NativeToXS();
        case TypeKind::StreamBody:
            return QString::fromLatin1((*static_cast<StreamBody* const*>(slot))->data().toBase64());
        case TypeKind::Enumeration: {
            // The ordinal indexes the list of value names: with three names, 0 to 2 are valid and
            // 3 throws. The negative test comes first because the cast would turn -1 into a huge
            // index.
            const int ordinal = type.enumeration->get(slot);
            if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= type.enumeration->values.size())
                throw SoapError(SoapError::Kind::Usage, QStringLiteral("SOAP: %1 has no value number %2")
                                                            .arg(QLatin1String(type.name))
                                                            .arg(ordinal));
            return type.enumeration->values[static_cast<std::size_t>(ordinal)];
        }
        default:
            return QString();
        }
    }

private:
    QXmlStreamWriter& m_xml;
    // True for document style, false for RPC/encoded.
    bool m_document;
    const RemotableClassRegistry& m_types;
    // Prefix by namespace, for declarations made on the operation element. Filled by
    // declareTypeNamespaces and so used in RPC style only.
    std::map<QString, QString> m_prefixes;
    int m_localPrefixes = 0;
};

// Characters the target encoding cannot hold go as character references.
QByteArray encode(const QString& text, const QString& encoding) {
    if (encoding.compare(QLatin1String("ISO-8859-1"), Qt::CaseInsensitive) != 0)
        return text.toUtf8();
    QString escaped;
    escaped.reserve(text.size());
    // By code point, so that a character outside the basic plane becomes one reference, not two.
    for (const char32_t c : text.toUcs4()) {
        if (c > 0xFF)
            escaped += QStringLiteral("&#%1;").arg(static_cast<uint>(c));
        else
            escaped += QChar(static_cast<ushort>(c));
    }
    return escaped.toLatin1();
}

} // namespace

QByteArray writeRequest(const InterfaceRegistration& registration, const MethodInfo& method,
                        const std::vector<Argument>& args) {
    // Arguments and parameters are matched by index, so the counts must agree before the loop
    // below reads args[i].
    if (args.size() != method.params.size())
        throw SoapError(SoapError::Kind::Usage, QStringLiteral("SOAP: %1 takes %2 arguments, %3 given")
                                                    .arg(QLatin1String(method.name))
                                                    .arg(method.params.size())
                                                    .arg(args.size()));
    if (registration.nameSpace.isEmpty())
        throw SoapError(SoapError::Kind::Usage,
                        QStringLiteral("SOAP: the interface %1 has no namespace; set it in the settings file")
                            .arg(QLatin1String(registration.info->name)));
    const QString encoding =
        registration.encoding.isEmpty() ? QStringLiteral("utf-8") : registration.encoding;
    QString text;
    QXmlStreamWriter xml(&text);
    // Declared before the first start tag, these namespaces are attached to the Envelope element
    // and hold for the whole message.
    xml.writeNamespace(QLatin1String(soapEnvelopeNs), QStringLiteral("SOAP-ENV"));
    xml.writeNamespace(QLatin1String(xsdNs), QStringLiteral("xsd"));
    xml.writeNamespace(QLatin1String(xsiNs), QStringLiteral("xsi"));
    if (!registration.document)
        xml.writeNamespace(QLatin1String(soapEncodingNs), QStringLiteral("SOAP-ENC"));
    xml.writeStartElement(QLatin1String(soapEnvelopeNs), QStringLiteral("Envelope"));
    xml.writeStartElement(QLatin1String(soapEnvelopeNs), QStringLiteral("Body"));

    const QString operation = QLatin1String(method.name);
    const MethodRegistration* methodRegistration = registration.method(operation);
    Writer writer(xml, registration.document);
    // The prefix is written by name so that its declaration sits on the operation element itself.
    xml.writeStartElement(QStringLiteral("NS1:") + operation);
    xml.writeNamespace(registration.nameSpace, QStringLiteral("NS1"));
    if (!registration.document) {
        writer.declareTypeNamespaces(method, registration.nameSpace);
        xml.writeAttribute(QLatin1String(soapEnvelopeNs), QStringLiteral("encodingStyle"),
                           QLatin1String(soapEncodingNs));
    }
    for (std::size_t i = 0; i < method.params.size(); ++i) {
        const ParamInfo& param = method.params[i];
        // An out parameter still occupies its place in args, but carries nothing to send.
        if (param.direction == ParamDirection::Out)
            continue;
        const ParamRegistration* info =
            methodRegistration ? methodRegistration->param(QLatin1String(param.name)) : nullptr;
        // Parameters without registered information are nillable and qualified in the service's
        // namespace (document) or plain (RPC), as the original run-time wrote them.
        const unsigned flags = info ? info->flags : IS_NLBL;
        QString ns = info ? info->attributes.value("Namespace") : QString();
        if (ns.isEmpty())
            ns = registration.nameSpace;
        const QString itemName = info ? info->attributes.value("ArrayItemName") : QString();
        writer.value(ns, QLatin1String(param.name), *param.type, args[i].slot, flags & ~IS_OPTN, itemName);
    }
    xml.writeEndElement(); // operation
    xml.writeEndElement(); // Body
    xml.writeEndElement(); // Envelope
    // The XML declaration is put in front by hand because the writer fills a string and the bytes
    // are only chosen in encode.
    return "<?xml version=\"1.0\" encoding=\"" + encoding.toLatin1() + "\"?>" + encode(text, encoding);
}

// Uses document style, so no type attributes are added except for variants. A type without a
// registration gives an unqualified element. The result is empty when value writes nothing, as for
// a null object without IS_NLBL.
QByteArray writeElement(const QString& name, const TypeInfo& type, const void* slot, unsigned flags) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeNamespace(QLatin1String(xsiNs), QStringLiteral("xsi"));
    Writer writer(xml, true);
    const TypeRegistration* registration = RemClassRegistry().find(type);
    writer.value(registration ? registration->nameSpace : QString(), name, type, slot, flags, QString());
    return bytes;
}

QString scalarText(const TypeInfo& type, const void* slot) {
    return Writer::scalarText(type, slot);
}

} // namespace platform::soap
