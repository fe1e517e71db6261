/*
 * Reads an XML document into a tree of nodes and writes any node of it back as text. Parsing feeds
 * a pull reader piece by piece and keeps a stack of open elements, with a scope of namespace
 * declarations that grows and shrinks in step with it. Type names held in attribute values are
 * resolved during parsing, while the declarations they depend on are still in scope. Each node
 * also records where its text was split by children, which the writer needs to restore the order.
 * Input that cannot be read ends in a SoapError of kind Malformed, and no partial tree is
 * returned.
 */
#include "platform/soap/XmlTree.h"

#include "platform/soap/Envelope.h"
#include "platform/soap/SoapError.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace platform::soap {

namespace {

// Far deeper than any message type; a document nested further is refused rather than held.
constexpr std::size_t maxNesting = 512;

// `why` is inserted last, so a percent sequence in it, perhaps quoted from the answer, is not
// replaced by a later argument.
[[noreturn]] void malformed(const QXmlStreamReader& xml, const QString& why) {
    throw SoapError(SoapError::Kind::Malformed,
                    QStringLiteral("SOAP: malformed answer (line %1, column %2): %3")
                        .arg(xml.lineNumber())
                        .arg(xml.columnNumber())
                        .arg(why));
}

// Prefix to namespace, innermost declaration last.
class Scope {
public:
    // The mark is the number of declarations before this element. If an outer element declares two
    // prefixes and an inner one declares one, the marks are 0 and 2, and leaving the inner element
    // cuts the list from 3 back to 2.
    void enter(const XmlNode& node) {
        m_marks.push_back(m_declarations.size());
        for (const auto& declaration : node.declarations)
            m_declarations.push_back(declaration);
    }
    void leave() {
        m_declarations.resize(m_marks.back());
        m_marks.pop_back();
    }
    // Splits a name such as xsd:int at its first colon and looks the prefix up from the innermost
    // declaration outwards, so an inner redeclaration hides the outer one. A prefix that nobody
    // declared leaves `resolved` false, and the caller decides what that means.
    XmlQName resolve(const QString& written) const {
        XmlQName name;
        name.present = true;
        name.source = written;
        const QString trimmed = written.trimmed();
        const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
        const QString prefix = colon < 0 ? QString() : trimmed.left(colon);
        name.name = colon < 0 ? trimmed : trimmed.mid(colon + 1);
        for (auto it = m_declarations.rbegin(); it != m_declarations.rend(); ++it)
            if (it->first == prefix) {
                name.nameSpace = it->second;
                name.resolved = true;
                return name;
            }
        name.resolved = prefix.isEmpty(); // no default namespace: the name has none
        return name;
    }

private:
    std::vector<std::pair<QString, QString>> m_declarations;
    std::vector<std::size_t> m_marks;
};

// Makes `text` non-null even for an empty piece, which tells it apart from a node that had no
// character data. A new run starts only when a child was added since the last one: ab, a child,
// then de gives the text abcde with runs (0, 0) and (1, 2). Pieces that follow each other directly
// extend the same run.
void appendText(XmlNode& node, QStringView text) {
    if (node.text.isNull())
        node.text = QLatin1String("");
    if (node.texts.empty() || node.texts.back().before != node.children.size())
        node.texts.push_back({node.children.size(), node.text.size()});
    node.text.append(text);
}

// Copies every string, because the reader's views are good only until it reads on.
std::unique_ptr<XmlNode> startNode(const QXmlStreamReader& xml) {
    auto node = std::make_unique<XmlNode>();
    node->nameSpace = xml.namespaceUri().toString();
    node->name = xml.name().toString();
    node->prefix = xml.prefix().toString();
    node->qualifiedName = xml.qualifiedName().toString();
    node->line = xml.lineNumber();
    node->column = xml.columnNumber();
    for (const QXmlStreamNamespaceDeclaration& declaration : xml.namespaceDeclarations())
        node->declarations.emplace_back(declaration.prefix().toString(),
                                        declaration.namespaceUri().toString());
    for (const QXmlStreamAttribute& attribute : xml.attributes())
        node->attributes.push_back({attribute.namespaceUri().toString(), attribute.name().toString(),
                                    attribute.qualifiedName().toString(), attribute.value().toString()});
    return node;
}

// The reader expands what a DOCTYPE declares in place; what it would have to fetch from elsewhere (a
// file, a URL) is refused by name, never left out.
void refuseExternalEntities(const QXmlStreamReader& xml) {
    if (!xml.dtdSystemId().isEmpty() || !xml.dtdPublicId().isEmpty())
        malformed(xml,
                  QStringLiteral("its DOCTYPE refers to the external definitions %1, and this reader "
                                 "fetches nothing")
                      .arg((xml.dtdSystemId().isEmpty() ? xml.dtdPublicId() : xml.dtdSystemId()).toString()));
    // An entity with neither identifier is defined inside the document itself and passes.
    for (const QXmlStreamEntityDeclaration& entity : xml.entityDeclarations())
        if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
            malformed(
                xml,
                QStringLiteral("its DOCTYPE declares the external entity %1 (%2), and this "
                               "reader fetches nothing")
                    .arg(entity.name().toString(),
                         (entity.systemId().isEmpty() ? entity.publicId() : entity.systemId()).toString()));
}

// The node's own declarations must already be in `scope`, since an element may declare the very
// prefix its type attribute uses. The first namespace in `xsiNamespaces` that yields a type wins.
void resolveNames(XmlNode& node, const Scope& scope) {
    for (const char* ns : xsiNamespaces)
        if (const QString* type = node.attribute(ns, "type")) {
            node.xsiType = scope.resolve(*type);
            break;
        }
    if (const QString* arrayType = node.attribute(soapEncodingNs, "arrayType"))
        node.arrayType = scope.resolve(*arrayType);
}

} // namespace

// Takes the tree apart with a list instead of recursion. Each node gives up its children before it
// is destroyed, so its own destructor finds nothing to do and stack use does not grow with depth.
XmlNode::~XmlNode() {
    std::vector<std::unique_ptr<XmlNode>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children)
            pending.push_back(std::move(child));
        node->children.clear();
    }
}

// Compares the namespace, not the prefix as written. Null means absent, while an attribute with an
// empty value returns a pointer to an empty string.
const QString* XmlNode::attribute(const char* ns, const char* localName) const {
    for (const XmlAttribute& a : attributes)
        if (a.name == QLatin1String(localName) && a.nameSpace == QLatin1String(ns))
            return &a.value;
    return nullptr;
}

// Whitespace alone does not count as content, and neither do attributes.
bool XmlNode::hasContent() const {
    return !children.empty() || !text.trimmed().isEmpty();
}

std::unique_ptr<XmlNode> parseXml(const QByteArray& bytes) {
    // Handed the whole document, the reader would decode all of it at once, a second copy twice its size.
    constexpr qsizetype piece = 1 << 20;
    QXmlStreamReader xml;
    qsizetype fed = 0;
    std::unique_ptr<XmlNode> root;
    std::vector<XmlNode*> open;
    Scope scope;
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Running out of data is the one error the reader recovers from: given more, it carries on
        // where it stopped. The first pass always comes here, as nothing has been fed yet. An
        // answer of 2.5 MiB goes in as pieces of 1, 1 and 0.5 MiB.
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && fed < bytes.size()) {
            const qsizetype size = std::min(piece, bytes.size() - fed);
            // Wraps the caller's bytes without copying them; `bytes` outlives the reader, which is
            // local.
            xml.addData(QByteArray::fromRawData(bytes.constData() + fed, size));
            fed += size;
            continue;
        }
        if (xml.hasError() || token == QXmlStreamReader::EndDocument)
            break;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            // `open` holds the ancestors, so 512 levels are accepted and the 513th is refused
            // before a node is made for it.
            if (open.size() >= maxNesting)
                malformed(xml, QStringLiteral("the answer is nested too deeply"));
            std::unique_ptr<XmlNode> node = startNode(xml);
            scope.enter(*node);
            resolveNames(*node, scope);
            // Taken before ownership moves to the parent. The node itself stays where it is, so
            // the pointer remains valid even when a list of children reallocates.
            XmlNode* raw = node.get();
            if (open.empty())
                root = std::move(node);
            else
                open.back()->children.push_back(std::move(node));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            scope.leave();
            open.pop_back();
            break;
        case QXmlStreamReader::DTD:
            refuseExternalEntities(xml);
            break;
        case QXmlStreamReader::EntityReference:
            // What the reader could not expand would vanish from the value.
            malformed(xml, QStringLiteral("the entity &%1; is external, and this reader fetches nothing")
                               .arg(xml.name().toString()));
        case QXmlStreamReader::Characters:
            if (!open.empty())
                appendText(*open.back(), xml.text());
            break;
        default:
            break;
        }
    }
    // Empty and truncated answers arrive here as well, as a premature end with no bytes left to
    // feed.
    if (xml.hasError())
        malformed(xml, xml.errorString());
    if (!root)
        malformed(xml, QStringLiteral("no element"));
    return root;
}

namespace {

// Writes names and declarations as they stood in the document, as plain attributes, so prefixes
// survive and values that mention them still read the same.
void writeNode(QXmlStreamWriter& copy, const XmlNode& node, bool outermost) {
    copy.writeStartElement(node.qualifiedName);
    bool ownPrefixDeclared = node.prefix.isEmpty() && node.nameSpace.isEmpty();
    for (const auto& [prefix, uri] : node.declarations) {
        copy.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix,
                            uri);
        ownPrefixDeclared = ownPrefixDeclared || prefix == node.prefix;
    }
    // The outermost element may rely on a declaration made by an ancestor that is not copied. An
    // s:Body whose xmlns:s sits on the envelope gets that declaration added here; inner elements
    // are written without this step.
    if (outermost && !ownPrefixDeclared)
        copy.writeAttribute(node.prefix.isEmpty() ? QStringLiteral("xmlns")
                                                  : QStringLiteral("xmlns:") + node.prefix,
                            node.nameSpace);
    for (const XmlAttribute& attribute : node.attributes)
        copy.writeAttribute(attribute.qualifiedName, attribute.value);
    std::size_t text = 0;
    // Goes one step past the last child so that text after it is written too. For ab, a child,
    // then de: step 0 writes ab and the child, step 1 writes de.
    for (std::size_t i = 0; i <= node.children.size(); ++i) {
        for (; text < node.texts.size() && node.texts[text].before == i; ++text) {
            // A run ends where the next begins, or at the end of the text; in the same example the
            // lengths are 2 - 0 = 2 and 5 - 2 = 3.
            const qsizetype end = text + 1 < node.texts.size() ? node.texts[text + 1].from : node.text.size();
            copy.writeCharacters(
                QStringView(node.text).sliced(node.texts[text].from, end - node.texts[text].from).toString());
        }
        if (i < node.children.size())
            writeNode(copy, *node.children[i], false);
    }
    copy.writeEndElement();
}

} // namespace

// Yields a bare element without an XML declaration, since no document start is written.
QString elementXml(const XmlNode& node) {
    QString text;
    QXmlStreamWriter copy(&text);
    writeNode(copy, node, true);
    return text;
}

} // namespace platform::soap
