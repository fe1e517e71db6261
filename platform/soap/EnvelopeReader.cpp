/*
 * Reads the XML answer of a SOAP call into typed slots supplied by the caller. readResponse()
 * takes the first element of the body, throws if it is a fault, and otherwise matches its children
 * to out parameters and the result; readElement() reads one value on its own. Both index the ids
 * first, since a value may refer to an element that stands later in the message. Reader::value()
 * is the hub: references, typed members and array items come back to it one level deeper, until a
 * scalar or a nil ends the descent. Slots filled before an error keep what they received.
 */
#include "platform/soap/Envelope.h"

#include "platform/soap/Remotable.h"
#include "platform/soap/SoapError.h"
#include "platform/soap/XmlTree.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QVariant>

#include <map>
#include <set>

namespace platform::soap {

namespace {

// Deeper than any message type of the catalogue; a value nested further is refused rather than
// followed.
constexpr int maxDepth = 64;

// Shared references are decoded once per holder (each holder owns its objects), so a message of a
// few elements could otherwise ask for billions of values.
constexpr long maxValues = 1000000;

// The characters of a fault string an operator's message shows.
constexpr qsizetype maxFaultShown = 500;

// The default threshold is warning, so the info entry that fault() writes appears only once
// logging rules enable this category.
Q_LOGGING_CATEGORY(soapLog, "orvan.soap", QtWarningMsg)

bool isSchemaNamespace(const QString& ns) {
    // SOAP encoding declares the built-in types again under its own namespace, so its names are
    // judged like schema names.
    return ns == QLatin1String(xsdNs) || ns == QLatin1String("http://www.w3.org/2000/10/XMLSchema") ||
           ns == QLatin1String("http://www.w3.org/1999/XMLSchema") || ns == QLatin1String(soapEncodingNs);
}

bool isOneOf(const QString& name, std::initializer_list<const char*> names) {
    for (const char* candidate : names)
        if (name == QLatin1String(candidate))
            return true;
    return false;
}

bool isIntegerName(const QString& name) {
    // The name says nothing about the range: an unsignedLong of 7 may go into a Short slot, while
    // 70000 passes here and fails when it is parsed.
    return isOneOf(name, {"int", "short", "byte", "long", "integer", "unsignedByte", "unsignedShort",
                          "unsignedInt", "unsignedLong", "nonNegativeInteger", "positiveInteger",
                          "negativeInteger", "nonPositiveInteger"});
}

// Whether a built-in schema (or SOAP encoding) type can be read into a slot of `type` without
// changing what it says: a string slot keeps any scalar's text; numbers take numbers and are range
// checked when parsed; a streamed body takes base64 only.
bool builtinFits(const TypeInfo& type, const QString& name) {
    // These names leave the content open, so the slot's own type decides how it is read.
    if (isOneOf(name, {"anyType", "ur-type"}))
        return true;
    // Must come before the switch, where String and Variant slots accept whatever name is left.
    if (isOneOf(name, {"Array", "Struct"}))
        return false;
    switch (type.kind) {
    case TypeKind::String:
    case TypeKind::Variant:
        return true;
    case TypeKind::Integer:
    case TypeKind::Int64:
    case TypeKind::Short:
    case TypeKind::Byte:
        return isIntegerName(name);
    case TypeKind::Boolean:
        return name == QLatin1String("boolean");
    case TypeKind::Double:
        return isOneOf(name, {"double", "float", "decimal"}) || isIntegerName(name);
    // Narrower than Double: float and double are refused, since their texts may hold exponents,
    // INF or NaN, which a decimal does not have.
    case TypeKind::Decimal:
        return name == QLatin1String("decimal") || isIntegerName(name);
    case TypeKind::DateTime:
        return name == QLatin1String("dateTime");
    case TypeKind::StreamBody:
        return isOneOf(name, {"base64Binary", "base64"});
    case TypeKind::Enumeration:
        return isOneOf(name, {"string", "token", "NMTOKEN", "normalizedString"});
    default:
        return false; // a class or an array never comes as a scalar
    }
}

// A class counts as deriving from itself, and a null on either side gives false.
bool derivesFrom(const ClassInfo* cls, const ClassInfo* base) {
    for (; cls; cls = cls->parent)
        if (cls == base)
            return true;
    return false;
}

// One Reader serves one message. Its ids and followed references point into the XmlNode tree
// without owning it, so the tree must outlive the Reader, and its value count runs over the whole
// message.
class Reader {
public:
    // Elements that carry an id attribute anywhere under `root`, for href="#id" references.
    void index(const XmlNode& root) {
        // An explicit stack instead of recursion: this walk runs before the depth check in
        // value(), so deep nesting must not use up the call stack.
        std::vector<const XmlNode*> pending{&root};
        while (!pending.empty()) {
            const XmlNode* node = pending.back();
            pending.pop_back();
            // Every holder of an id is kept, so referenced() can refuse an ambiguous one; a
            // duplicate that nothing refers to does no harm.
            if (const QString* id = node->attribute("", "id"))
                m_ids[*id].push_back(node);
            for (const auto& child : node->children)
                pending.push_back(child.get());
        }
    }

    // Reads `node` into the slot, following a reference to the element that carries the value.
    void value(const TypeInfo& type, void* slot, const XmlNode& node, int depth) {
        // A depth of 64 is still read and 65 is refused. Following a reference costs a level too.
        if (depth > maxDepth)
            malformed(node, QStringLiteral("the answer is nested too deeply"));
        // Counts visits, not elements: ten arrays in a chain, each naming the next one ten times,
        // are a short message but would ask for some 10^10 values.
        if (++m_values > maxValues)
            unsupported(node, QStringLiteral("its references expand to more than %1 values").arg(maxValues));
        // Comes before the nil and type checks because the referring element has no value of its
        // own; both checks then run on the target.
        if (const QString* href = node.attribute("", "href")) {
            referenced(type, slot, node, *href, depth);
            return;
        }
        // A nil element is cleared without looking at its xsi:type or its content.
        if (isNil(node)) {
            clearSlot(type, slot);
            return;
        }
        switch (type.kind) {
        case TypeKind::Class:
            object(type, slot, node, depth);
            return;
        case TypeKind::Array:
            items(type, slot, node, depth);
            return;
        default:
            checkScalarType(type, node);
            // Checked before parsing, as a scalar is taken from the element's text alone and child
            // elements would be dropped unnoticed.
            if (!node.children.empty())
                malformed(*node.children.front(),
                          QStringLiteral("unexpected element <%1> in a %2 value")
                              .arg(node.children.front()->qualifiedName, QLatin1String(type.name)));
            scalar(type, slot, node);
        }
    }

    // Appends one element to an array (repeated elements of an unbounded member).
    void append(const TypeInfo& arrayType, void* slot, const XmlNode& node, int depth) {
        const ArrayInfo& array = *arrayType.array;
        // The new item is the old size: an array of 2 grows to 3 and is read into index 2. It is
        // grown first so that the slot exists, and the item stays if reading it throws.
        const std::size_t n = array.size(slot);
        array.resize(slot, n + 1);
        value(*array.element, array.at(slot, n), node, depth + 1);
    }

    // Static and public, because readResponse() reports a missing envelope or body with it before
    // it has a Reader.
    [[noreturn]] static void malformed(const XmlNode& at, const QString& why) {
        throw SoapError(SoapError::Kind::Malformed,
                        QStringLiteral("SOAP: malformed answer (line %1, column %2): %3")
                            .arg(at.line)
                            .arg(at.column)
                            .arg(why));
    }

    // An encoding construct this reader does not read: refused, so that no value is lost quietly.
    [[noreturn]] static void unsupported(const XmlNode& at, const QString& what) {
        throw SoapError(SoapError::Kind::Malformed,
                        QStringLiteral("SOAP: cannot read the answer (line %1, column %2): <%3> %4")
                            .arg(at.line)
                            .arg(at.column)
                            .arg(at.qualifiedName, what));
    }

private:
    void referenced(const TypeInfo& type, void* slot, const XmlNode& node, const QString& href, int depth) {
        // With both a reference and content there would be two candidate values, and choosing one
        // would lose the other.
        if (node.hasContent())
            unsupported(node, QStringLiteral("both refers to %1 and carries a value of its own").arg(href));
        if (!href.startsWith(QLatin1Char('#')))
            unsupported(node, QStringLiteral("refers to %1, outside the message").arg(href));
        // The leading # is cut off, so "#id1" looks up "id1".
        const auto found = m_ids.find(href.mid(1));
        if (found == m_ids.end())
            unsupported(node,
                        QStringLiteral("refers to %1, which no element of the message carries").arg(href));
        if (found->second.size() > 1)
            unsupported(
                node,
                QStringLiteral("refers to %1, which %2 elements carry").arg(href).arg(found->second.size()));
        const XmlNode& target = *found->second.front();
        // The set holds the targets now being read. A failed insert means this target is already
        // open further up the call chain; two siblings may share a target, since it is erased
        // after the first has been read.
        if (!m_following.insert(&target).second)
            unsupported(
                node, QStringLiteral("refers to %1 within its own value (a cycle of references)").arg(href));
        try {
            value(type, slot, target, depth + 1);
        } catch (...) {
            // Also taken out on an error, so that the set keeps matching the chain of open
            // references.
            m_following.erase(&target);
            throw;
        }
        m_following.erase(&target);
    }

    static bool isNil(const XmlNode& node) {
        // The first namespace that carries the attribute decides, so nil="false" means an ordinary
        // value.
        for (const char* ns : xsiNamespaces)
            if (const QString* nil = node.attribute(ns, "nil"))
                return *nil == QLatin1String("true") || *nil == QLatin1String("1");
        return false;
    }

    // The registration an xsi:type names, or null for a built-in or unknown type.
    // A name whose prefix is declared nowhere (some toolkits write such type names) cannot be judged
    // and is read by shape, as an unknown name is.
    static const TypeRegistration* named(const XmlQName& name) {
        return name.resolved ? RemClassRegistry().find(name.nameSpace, name.name) : nullptr;
    }

    [[noreturn]] static void misfit(const XmlNode& node, const XmlQName& name, const TypeInfo& expected) {
        unsupported(node, QStringLiteral("is typed \"%1\" where the operation expects %2")
                              .arg(name.source, QLatin1String(expected.name)));
    }

    static void checkScalarType(const TypeInfo& type, const XmlNode& node) {
        const XmlQName& name = node.xsiType;
        // Without a declared type the text is left to the parser of the slot's own kind.
        if (!name.present)
            return;
        if (name.resolved && isSchemaNamespace(name.nameSpace)) {
            if (!builtinFits(type, name.name))
                misfit(node, name, type);
            return;
        }
        if (const TypeRegistration* registration = named(name)) {
            const TypeInfo& other = *registration->type;
            // For scalars the same kind is enough, but an enumeration must be the very same type,
            // because each has its own list of values.
            const bool same =
                &other == &type || (other.kind == type.kind && type.kind != TypeKind::Enumeration);
            if (!same)
                misfit(node, name, type);
        }
    }

    // The class to create for `node`: the expected one, or the derived class its xsi:type names.
    static const ClassInfo* classFor(const TypeInfo& type, const XmlNode& node) {
        const XmlQName& name = node.xsiType;
        if (!name.present)
            return type.cls;
        // A built-in name can stand for an object only if it leaves the type open or says Struct;
        // a name such as string is refused.
        if (name.resolved && isSchemaNamespace(name.nameSpace)) {
            if (isOneOf(name.name, {"anyType", "ur-type", "Struct"}))
                return type.cls;
            misfit(node, name, type);
        }
        const TypeRegistration* registration = named(name);
        if (!registration)
            return type.cls; // a name of the service's own that was never registered: read by members
        const ClassInfo* namedClass = registration->type->cls;
        // The registration belongs to a type that is no class, such as an enumeration or an array.
        if (!namedClass)
            misfit(node, name, type);
        // The derived class is created so that its additional members have a place to go.
        if (derivesFrom(namedClass, type.cls))
            return namedClass;
        // Here the answer names a base of the expected class; the expected one is kept, as the
        // slot could not hold a mere base object.
        if (derivesFrom(type.cls, namedClass)) // an element class named by its type twin
            return type.cls;
        misfit(node, name, type);
    }

    void object(const TypeInfo& type, void* slot, const XmlNode& node, int depth) {
        const ClassInfo* cls = classFor(type, node);
        // An object already in the slot is filled in place: members absent from the answer keep
        // their values, and its own class, not the one named by xsi:type, decides which members
        // exist.
        TRemotable* target = type.object(slot);
        if (!target) {
            target = cls->create();
            type.setObject(slot, target); // owned by the slot from here on, whatever follows
        }
        // Blank text passes as formatting, so an empty element gives an object with no member set.
        if (node.children.empty() && !node.text.trimmed().isEmpty())
            unsupported(
                node, QStringLiteral("carries text where %1 expects members").arg(QLatin1String(type.name)));
        const ClassInfo& actual = target->classInfo();
        for (const auto& child : node.children) {
            // Members are matched by local name without their namespace, and an unknown one is
            // skipped, so a service may add members without breaking the call.
            const PropertyInfo* property = find(actual, child->name);
            if (!property)
                continue;
            // Set before the value is read, so that a nil member counts as specified although its
            // value stays empty.
            if (property->specified)
                *property->specified(target) = true;
            void* field = property->field(target);
            // Such a member receives the child's XML as text instead of a decoded value, so
            // references and types inside it are not followed or checked.
            if ((property->flags & IS_REF) && property->type->kind == TypeKind::String)
                *static_cast<QString*>(field) = elementXml(*child);
            else if ((property->flags & IS_UNBD) && property->type->kind == TypeKind::Array)
                append(*property->type, field, *child, depth);
            else
                value(*property->type, field, *child, depth + 1);
        }
    }

    static const PropertyInfo* find(const ClassInfo& cls, const QString& name) {
        // Searches the class itself before its parents, so a member declared again in a derived
        // class hides the inherited one.
        for (const ClassInfo* c = &cls; c; c = c->parent)
            for (const PropertyInfo& property : c->properties)
                if (name == QLatin1String(property.name))
                    return &property;
        return nullptr;
    }

    // SOAP-ENC:arrayType="ns:Item[3]": one dimension with a size that matches the items carried,
    // and an item type that fits the array's elements.
    static void checkArrayType(const TypeInfo& type, const XmlNode& node) {
        const XmlQName& arrayType = node.arrayType;
        if (!arrayType.present)
            return;
        // Splits the name into item type, inner dimensions and size: "Item[3]" gives "Item", ""
        // and "3", while "Item[][2]" gives "Item", "[]" and "2".
        static const QRegularExpression shape(
            QStringLiteral("^([^\\[\\]]+)((?:\\[[^\\]]*\\])*)\\[([^\\]]*)\\]$"));
        const QRegularExpressionMatch match = shape.match(arrayType.name.trimmed());
        if (!match.hasMatch())
            unsupported(
                node,
                QStringLiteral("has the array type \"%1\", which is not Type[size]").arg(arrayType.source));
        const QString size = match.captured(3).trimmed();
        if (size.contains(QLatin1Char(',')))
            unsupported(node, QStringLiteral("is a multi-dimensional array (%1)").arg(arrayType.source));
        // Empty brackets leave the size open, and any number of items is accepted. A declared size
        // must match exactly: "[3]" with two children is refused.
        if (!size.isEmpty()) {
            bool ok = false;
            const qulonglong declared = size.toULongLong(&ok);
            if (!ok)
                unsupported(node, QStringLiteral("has the array size \"%1\"").arg(size));
            if (declared != node.children.size())
                unsupported(node, QStringLiteral("declares %1 items (%2) and carries %3")
                                      .arg(declared)
                                      .arg(arrayType.source)
                                      .arg(node.children.size()));
        }
        const TypeInfo& element = *type.array->element;
        // For arrays of arrays only the nesting is checked here; each inner array is checked in
        // turn when items() reads it.
        if (!match.captured(2).isEmpty()) { // items that are arrays themselves
            if (element.kind != TypeKind::Array)
                misfit(node, arrayType, type);
            return;
        }
        // The copy keeps the namespace and the resolved state, and only the brackets leave the
        // name, so that it can be looked up like an xsi:type.
        XmlQName item = arrayType;
        item.name = match.captured(1).trimmed();
        if (item.resolved && isSchemaNamespace(item.nameSpace)) {
            // The accepted names depend on the element: Struct for a class, Array for an array,
            // the rules of builtinFits() for a scalar; the open types fit all three.
            const bool fits = element.kind == TypeKind::Class
                                  ? isOneOf(item.name, {"anyType", "ur-type", "Struct"})
                                  : (element.kind != TypeKind::Array ||
                                     isOneOf(item.name, {"anyType", "ur-type", "Array"})) &&
                                        (element.kind == TypeKind::Array || builtinFits(element, item.name));
            if (!fits)
                misfit(node, arrayType, type);
        } else if (const TypeRegistration* registration = named(item)) {
            const TypeInfo& other = *registration->type;
            // Classes may be related in either direction, since classFor() settles the class to
            // create for each item. Scalars need the same kind, enumerations the same type.
            const bool fits =
                &other == &element ||
                (element.cls && other.cls &&
                 (derivesFrom(other.cls, element.cls) || derivesFrom(element.cls, other.cls))) ||
                (!element.cls && !other.cls && other.kind == element.kind &&
                 element.kind != TypeKind::Enumeration);
            if (!fits)
                misfit(node, arrayType, type);
        }
    }

    void items(const TypeInfo& type, void* slot, const XmlNode& node, int depth) {
        const XmlQName& name = node.xsiType;
        if (name.present) {
            const TypeRegistration* registration = named(name);
            // A registered name must stand for an array, though not necessarily this one; a name
            // that is not registered passes and the items are judged by themselves.
            const bool fits = (name.resolved && isSchemaNamespace(name.nameSpace))
                                  ? isOneOf(name.name, {"Array", "anyType", "ur-type"})
                                  : !registration || registration->type->kind == TypeKind::Array;
            if (!fits)
                misfit(node, name, type);
        }
        // Items are stored in the order they arrive, so an offset or explicit positions would put
        // them under the wrong index.
        if (node.attribute(soapEncodingNs, "offset"))
            unsupported(node, QStringLiteral("is a partially transmitted array (SOAP-ENC:offset)"));
        for (const auto& child : node.children)
            if (child->attribute(soapEncodingNs, "position"))
                unsupported(*child, QStringLiteral("is an item of a sparse array (SOAP-ENC:position)"));
        checkArrayType(type, node);
        // append() adds behind what the array already holds, so old items must go first. Clearing
        // waits until the checks are done, so an array they refuse leaves the slot as it was.
        clearSlot(type, slot);
        for (const auto& child : node.children)
            append(type, slot, *child, depth);
    }

    static void scalar(const TypeInfo& type, void* slot, const XmlNode& node) {
        // Strings and variants keep their blanks; the other kinds parsed here are trimmed first,
        // as XML is often indented.
        const QString& content = node.text;
        bool ok = true;
        switch (type.kind) {
        case TypeKind::String:
            // An empty element is an empty string, never a null one: null means nil.
            *static_cast<QString*>(slot) = content.isNull() ? QLatin1String("") : content;
            break;
        // An empty, non-numeric or out-of-range text clears ok. The slot has been written by then,
        // with 0, before the error is thrown below.
        case TypeKind::Integer:
            *static_cast<int*>(slot) = content.trimmed().toInt(&ok);
            break;
        case TypeKind::Int64:
            *static_cast<qint64*>(slot) = content.trimmed().toLongLong(&ok);
            break;
        case TypeKind::Short:
            *static_cast<qint16*>(slot) = content.trimmed().toShort(&ok);
            break;
        case TypeKind::Byte: {
            // QString has no parser for an unsigned byte, so the text is read wider and then
            // limited: 255 passes, 256 is refused.
            const uint v = content.trimmed().toUInt(&ok);
            ok = ok && v <= 255;
            *static_cast<quint8*>(slot) = static_cast<quint8>(v);
            break;
        }
        case TypeKind::Boolean: {
            // Just these four spellings are valid, in lower case; "True" is refused.
            const QString t = content.trimmed();
            ok = t == QLatin1String("true") || t == QLatin1String("false") || t == QLatin1String("1") ||
                 t == QLatin1String("0");
            *static_cast<bool*>(slot) = t == QLatin1String("true") || t == QLatin1String("1");
            break;
        }
        case TypeKind::Double:
            *static_cast<double*>(slot) = content.trimmed().toDouble(&ok);
            break;
        case TypeKind::Variant:
            *static_cast<QVariant*>(slot) = content.isNull() ? QLatin1String("") : content;
            break;
        case TypeKind::Enumeration: {
            const auto& values = type.enumeration->values;
            // Stays false unless a listed text matches exactly, including case. The position in
            // the list is the value stored: the third text sets 2.
            ok = false;
            for (std::size_t i = 0; i < values.size(); ++i)
                if (values[i] == content.trimmed()) {
                    type.enumeration->set(slot, static_cast<int>(i));
                    ok = true;
                }
            break;
        }
        case TypeKind::Decimal:
        case TypeKind::DateTime:
        case TypeKind::StreamBody:
            // Reports its own errors by throwing, so ok remains true here.
            wrapper(type, slot, node);
            break;
        default:
            ok = false;
        }
        if (!ok)
            malformed(
                node,
                QStringLiteral("\"%1\" is not a valid %2").arg(content.left(40), QLatin1String(type.name)));
    }

    static void wrapper(const TypeInfo& type, void* slot, const XmlNode& node) {
        const QString& content = node.text.isNull() ? QString(QLatin1String("")) : node.text;
        try {
            if (type.kind == TypeKind::Decimal) {
                // A reference to the slot's pointer: a new object is stored there before it is
                // parsed, so it is not lost when parsing throws. An existing object is reused.
                auto*& value = *static_cast<TXSDecimal**>(slot);
                if (!value)
                    value = new TXSDecimal;
                value->setDecimalString(content);
            } else if (type.kind == TypeKind::DateTime) {
                auto*& value = *static_cast<TXSDateTime**>(slot);
                if (!value)
                    value = new TXSDateTime;
                value->XSToNative(content);
            } else {
                auto*& value = *static_cast<StreamBody**>(slot);
                if (!value)
                    value = new StreamBody;
                auto decoded = QByteArray::fromBase64Encoding(content.toLatin1());
                if (!decoded)
                    malformed(node, QStringLiteral("the streamed body is not base64"));
                value->setData(*decoded);
            }
        } catch (const SoapError&) {
            // Passes on unchanged, so that its kind and its position in the message survive.
            throw;
        } catch (const std::exception& error) {
            // Errors raised by the value classes know nothing of the XML; this adds the line and
            // column of the element.
            malformed(node, QString::fromStdString(error.what()));
        }
    }

    std::map<QString, std::vector<const XmlNode*>> m_ids;
    std::set<const XmlNode*> m_following; // references being read, to tell a cycle
    long m_values = 0;
};

bool isSoapEnvelope(const XmlNode& node, const char* name) {
    // This is the SOAP 1.1 namespace, so a SOAP 1.2 envelope is rejected as no envelope.
    return node.nameSpace == QLatin1String(soapEnvelopeNs) && node.name == QLatin1String(name);
}

[[noreturn]] void fault(const XmlNode& node) {
    QString code, text;
    for (const auto& child : node.children) {
        // SOAP 1.1 writes these two without a namespace, so the local name is enough. Other
        // children, such as detail, are not read.
        if (child->name == QLatin1String("faultcode"))
            code = child->text;
        else if (child->name == QLatin1String("faultstring"))
            text = child->text;
    }
    // A service may put anything in its fault string, a whole document or megabytes of stack: the
    // message shows its start, the error and the log carry it whole.
    qCInfo(soapLog).noquote() << "SOAP fault" << code << "whole:" << text;
    // A string of 2000 characters is shown as its first 500 followed by the total of 2000; one of
    // exactly 500 is shown whole.
    const QString shownText =
        text.size() <= maxFaultShown
            ? text
            : QStringLiteral("%1… (%2 characters in all)").arg(text.left(maxFaultShown)).arg(text.size());
    throw SoapError(SoapError::Kind::Fault,
                    QStringLiteral("SOAP fault %1: %2").arg(code.left(maxFaultShown), shownText), code, text);
}

} // namespace

void readResponse(const QByteArray& bytes, const InterfaceRegistration& registration,
                  const MethodInfo& method, const std::vector<Argument>& args, const Argument& result) {
    // Owns the tree for the whole call; body, answer and the Reader's index are plain pointers and
    // references into it.
    const std::unique_ptr<XmlNode> envelope = parseXml(bytes);
    if (!isSoapEnvelope(*envelope, "Envelope"))
        Reader::malformed(*envelope, QStringLiteral("no SOAP envelope"));
    const XmlNode* body = nullptr;
    // The first Body counts, and a Header or other elements before it are passed over.
    for (const auto& child : envelope->children)
        if (!body && isSoapEnvelope(*child, "Body"))
            body = child.get();
    if (!body)
        Reader::malformed(*envelope, QStringLiteral("no SOAP body"));
    if (body->children.empty())
        Reader::malformed(*body, QStringLiteral("the SOAP body is empty"));
    // Its name is not compared with the operation, so an answer under an unexpected wrapper name
    // is still read by its children.
    const XmlNode& answer = *body->children.front();
    if (isSoapEnvelope(answer, "Fault"))
        fault(answer);

    // Values the answer refers to may follow it in the body (multi-reference values).
    Reader reader;
    // The SOAP header is not indexed, so a reference to an id that stands there is refused as
    // unknown.
    reader.index(*body);
    const QString operation = QLatin1String(method.name);
    const QString returnName = registration.returnName(operation);
    bool resultRead = false;
    // Driven by what arrived: an out argument whose element is missing raises no error and keeps
    // what the caller had in its slot.
    for (const auto& child : answer.children) {
        const ParamInfo* target = nullptr;
        std::size_t index = 0;
        // The position found here also indexes args, so the caller must pass one argument per
        // parameter, in the same order, input parameters included.
        for (std::size_t i = 0; i < method.params.size(); ++i)
            if (method.params[i].direction != ParamDirection::In &&
                child->name == QLatin1String(method.params[i].name)) {
                target = &method.params[i];
                index = i;
            }
        if (target) {
            reader.value(*target->type, args[index].slot, *child, 1);
        } else if (method.result && result.slot && (child->name == returnName || !resultRead)) {
            // The result travels under its return name; an answer that names it otherwise still
            // carries it as the first element that is no out parameter.
            reader.value(*method.result, result.slot, *child, 1);
            // From here on only an element with the return name is read as the result. It replaces
            // a first element taken under another name, and further unknown elements are skipped.
            resultRead = true;
        }
    }
}

void readElement(const QByteArray& bytes, const TypeInfo& type, void* slot) {
    const std::unique_ptr<XmlNode> root = parseXml(bytes);
    Reader reader;
    reader.index(*root);
    // The root element is itself the value, whatever its name, and starts at depth 0 instead of
    // the 1 used for the children of an answer.
    reader.value(type, slot, *root, 0);
}

} // namespace platform::soap
