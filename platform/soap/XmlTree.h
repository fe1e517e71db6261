#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace platform::soap {

struct XmlAttribute {
    QString nameSpace;
    QString name;
    QString qualifiedName;
    QString value;
};

// A qualified name written in an attribute value (xsi:type, SOAP-ENC:arrayType), resolved against
// the declarations in scope where it was written.
struct XmlQName {
    bool present = false;
    bool resolved = false; // false: its prefix is declared nowhere in scope
    QString nameSpace;
    QString name;   // local part; for an array type, with its brackets ("int[3]")
    QString source; // as written
};

// One element of an answer, read whole, so that the reader can follow references to elements that
// come later in the message (multi-reference values) and report where each construct sits.
struct XmlNode {
    QString nameSpace;
    QString name;
    QString prefix;
    QString qualifiedName;
    std::vector<XmlAttribute> attributes;
    std::vector<std::pair<QString, QString>> declarations; // prefix, namespace declared on this element
    std::vector<std::unique_ptr<XmlNode>> children;
    // Where the character data sits among the children: the run of `text` from `from` (in characters)
    // up to the next run's start lies before children[before]. Kept as offsets, so that a large text is
    // held once.
    struct TextRun {
        std::size_t before;
        qsizetype from;
    };
    std::vector<TextRun> texts;
    QString text; // all character data directly inside, or null
    qint64 line = 0;
    qint64 column = 0;
    XmlQName xsiType;
    XmlQName arrayType;

    XmlNode() = default;
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;
    ~XmlNode(); // iterative: a deep tree must not exhaust the stack on the way out

    const QString* attribute(const char* nameSpace, const char* name) const; // null when absent
    bool hasContent() const; // child elements or text other than white space
};

// Parses a whole document into its top-level element, decoding it a piece at a time so that only the
// tree holds its text. Throws SoapError (Malformed) for text that is not well-formed XML, is nested
// deeper than any answer may be, or needs an entity from outside the document.
std::unique_ptr<XmlNode> parseXml(const QByteArray& bytes);

// The element as XML text, prefixes as written; its own prefix is declared on it when an outer
// element declared it.
QString elementXml(const XmlNode& node);

} // namespace platform::soap
