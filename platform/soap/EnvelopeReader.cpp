#include "platform/soap/Envelope.h"

#include "platform/soap/Remotable.h"
#include "platform/soap/SoapError.h"

#include <QVariant>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace platform::soap {

namespace {

// Deeper than any message type of the catalogue; a document nested further is refused rather than
// followed.
constexpr int maxDepth = 64;

class Reader {
public:
    explicit Reader(QXmlStreamReader& xml)
        : m_xml(xml) {}

    // Positioned on a start element: reads it into the slot.
    void value(const TypeInfo& type, void* slot, int depth) {
        if (depth > maxDepth)
            malformed(QStringLiteral("the answer is nested too deeply"));
        if (isNil()) {
            clear(type, slot);
            m_xml.skipCurrentElement();
            return;
        }
        switch (type.kind) {
        case TypeKind::Class:
            object(type, slot, depth);
            return;
        case TypeKind::Array:
            items(type, slot, depth);
            return;
        default:
            scalar(type, slot, text());
        }
    }

    // Appends one element to an array (repeated elements of an unbounded member).
    void append(const TypeInfo& arrayType, void* slot, int depth) {
        const ArrayInfo& array = *arrayType.array;
        const std::size_t n = array.size(slot);
        array.resize(slot, n + 1);
        value(*array.element, array.at(slot, n), depth + 1);
    }

    [[noreturn]] void malformed(const QString& why) {
        throw SoapError(SoapError::Kind::Malformed,
                        QStringLiteral("SOAP: malformed answer (line %1, column %2): %3")
                            .arg(m_xml.lineNumber())
                            .arg(m_xml.columnNumber())
                            .arg(why));
    }

    QString text() {
        const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            malformed(m_xml.errorString());
        return content;
    }

    // Moves to the next child start element of the current element; false at its end.
    bool nextChild() {
        if (!m_xml.readNextStartElement()) {
            if (m_xml.hasError())
                malformed(m_xml.errorString());
            return false;
        }
        return true;
    }

private:
    bool isNil() const {
        const QStringView nil = m_xml.attributes().value(QLatin1String(xsiNs), QLatin1String("nil"));
        return nil == QLatin1String("true") || nil == QLatin1String("1");
    }

    static void clear(const TypeInfo& type, void* slot) { clearSlot(type, slot); }

    void object(const TypeInfo& type, void* slot, int depth) {
        TRemotable* target = type.object(slot);
        if (!target) {
            target = type.cls->create();
            type.setObject(slot, target); // owned by the slot from here on, whatever follows
        }
        const ClassInfo& cls = target->classInfo();
        while (nextChild()) {
            const PropertyInfo* property = find(cls, m_xml.name());
            if (!property) {
                m_xml.skipCurrentElement();
                continue;
            }
            if (property->specified)
                *property->specified(target) = true;
            void* field = property->field(target);
            if ((property->flags & IS_REF) && property->type->kind == TypeKind::String)
                *static_cast<QString*>(field) = elementXml();
            else if ((property->flags & IS_UNBD) && property->type->kind == TypeKind::Array)
                append(*property->type, field, depth);
            else
                value(*property->type, field, depth + 1);
        }
    }

    // The current element as XML text, prefixes as written. Its own prefix is declared on it when an
    // outer element declared it; further declarations from outside the element are not carried.
    QString elementXml() {
        QString text;
        QXmlStreamWriter copy(&text);
        int depth = 0;
        do {
            if (m_xml.isStartElement()) {
                copy.writeStartElement(m_xml.qualifiedName().toString());
                bool ownPrefixDeclared = m_xml.prefix().isEmpty() && m_xml.namespaceUri().isEmpty();
                for (const QXmlStreamNamespaceDeclaration& declaration : m_xml.namespaceDeclarations()) {
                    const QString name = declaration.prefix().isEmpty()
                                             ? QStringLiteral("xmlns")
                                             : QStringLiteral("xmlns:") + declaration.prefix().toString();
                    copy.writeAttribute(name, declaration.namespaceUri().toString());
                    ownPrefixDeclared = ownPrefixDeclared || declaration.prefix() == m_xml.prefix();
                }
                if (depth == 0 && !ownPrefixDeclared)
                    copy.writeAttribute(m_xml.prefix().isEmpty()
                                            ? QStringLiteral("xmlns")
                                            : QStringLiteral("xmlns:") + m_xml.prefix().toString(),
                                        m_xml.namespaceUri().toString());
                for (const QXmlStreamAttribute& attribute : m_xml.attributes())
                    copy.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
                ++depth;
            } else if (m_xml.isEndElement()) {
                copy.writeEndElement();
                --depth;
            } else if (m_xml.isCharacters()) {
                copy.writeCharacters(m_xml.text().toString());
            }
            if (depth == 0)
                break;
            m_xml.readNext();
        } while (!m_xml.atEnd() && !m_xml.hasError());
        if (m_xml.hasError())
            malformed(m_xml.errorString());
        return text;
    }

    static const PropertyInfo* find(const ClassInfo& cls, QStringView name) {
        for (const ClassInfo* c = &cls; c; c = c->parent)
            for (const PropertyInfo& property : c->properties)
                if (name == QLatin1String(property.name))
                    return &property;
        return nullptr;
    }

    void items(const TypeInfo& type, void* slot, int depth) {
        clear(type, slot);
        while (nextChild())
            append(type, slot, depth);
    }

    void scalar(const TypeInfo& type, void* slot, const QString& content) {
        bool ok = true;
        switch (type.kind) {
        case TypeKind::String:
            // An empty element is an empty string, never a null one: null means nil.
            *static_cast<QString*>(slot) = content.isNull() ? QLatin1String("") : content;
            break;
        case TypeKind::Integer:
            *static_cast<int*>(slot) = content.trimmed().toInt(&ok);
            break;
        case TypeKind::Int64:
            *static_cast<qint64*>(slot) = content.trimmed().toLongLong(&ok);
            break;
        case TypeKind::Byte: {
            const uint v = content.trimmed().toUInt(&ok);
            ok = ok && v <= 255;
            *static_cast<quint8*>(slot) = static_cast<quint8>(v);
            break;
        }
        case TypeKind::Boolean: {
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
            *static_cast<QVariant*>(slot) = content;
            break;
        case TypeKind::Enumeration: {
            const auto& values = type.enumeration->values;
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
            wrapper(type, slot, content);
            break;
        default:
            ok = false;
        }
        if (!ok)
            malformed(
                QStringLiteral("\"%1\" is not a valid %2").arg(content.left(40), QLatin1String(type.name)));
    }

    void wrapper(const TypeInfo& type, void* slot, const QString& content) {
        try {
            if (type.kind == TypeKind::Decimal) {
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
                    malformed(QStringLiteral("the streamed body is not base64"));
                value->setData(*decoded);
            }
        } catch (const SoapError&) {
            throw;
        } catch (const std::exception& error) {
            malformed(QString::fromStdString(error.what()));
        }
    }

    QXmlStreamReader& m_xml;
};

bool isSoapEnvelope(const QXmlStreamReader& xml, const char* name) {
    return xml.namespaceUri() == QLatin1String(soapEnvelopeNs) && xml.name() == QLatin1String(name);
}

[[noreturn]] void fault(QXmlStreamReader& xml, Reader& reader) {
    QString code, text;
    while (reader.nextChild()) {
        if (xml.name() == QLatin1String("faultcode"))
            code = reader.text();
        else if (xml.name() == QLatin1String("faultstring"))
            text = reader.text();
        else
            xml.skipCurrentElement();
    }
    throw SoapError(SoapError::Kind::Fault, QStringLiteral("SOAP fault %1: %2").arg(code, text), code, text);
}

} // namespace

void readResponse(const QByteArray& bytes, const InterfaceRegistration& registration,
                  const MethodInfo& method, const std::vector<Argument>& args, const Argument& result) {
    QXmlStreamReader xml(bytes);
    Reader reader(xml);
    if (!reader.nextChild() || !isSoapEnvelope(xml, "Envelope"))
        reader.malformed(xml.hasError() ? xml.errorString() : QStringLiteral("no SOAP envelope"));
    bool inBody = false;
    while (!inBody && reader.nextChild()) {
        if (isSoapEnvelope(xml, "Body"))
            inBody = true;
        else
            xml.skipCurrentElement(); // Header
    }
    if (!inBody)
        reader.malformed(QStringLiteral("no SOAP body"));
    if (!reader.nextChild())
        reader.malformed(QStringLiteral("the SOAP body is empty"));
    if (isSoapEnvelope(xml, "Fault"))
        fault(xml, reader);

    const QString operation = QLatin1String(method.name);
    const QString returnName = registration.returnName(operation);
    bool resultRead = false;
    while (reader.nextChild()) {
        const QStringView name = xml.name();
        const ParamInfo* target = nullptr;
        std::size_t index = 0;
        for (std::size_t i = 0; i < method.params.size(); ++i)
            if (method.params[i].direction != ParamDirection::In &&
                name == QLatin1String(method.params[i].name)) {
                target = &method.params[i];
                index = i;
            }
        if (target) {
            reader.value(*target->type, args[index].slot, 1);
        } else if (method.result && result.slot && (name == returnName || !resultRead)) {
            // The result travels under its return name; an answer that names it otherwise still
            // carries it as the first element that is no out parameter.
            reader.value(*method.result, result.slot, 1);
            resultRead = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    // Anything after the answer element must still be well-formed.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        reader.malformed(xml.errorString());
}

void readElement(const QByteArray& bytes, const TypeInfo& type, void* slot) {
    QXmlStreamReader xml(bytes);
    Reader reader(xml);
    if (!reader.nextChild())
        reader.malformed(xml.hasError() ? xml.errorString() : QStringLiteral("no element"));
    reader.value(type, slot, 0);
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        reader.malformed(xml.errorString());
}

} // namespace platform::soap
