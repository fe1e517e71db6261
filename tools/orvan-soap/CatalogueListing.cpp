/*
 * Writes the SOAP catalogue, and the gaps known in it, as plain text. catalogueListing() walks
 * from units to interfaces, operations and types, and joins the unit's own descriptions with the
 * names, namespaces and styles kept in the two registries. It expects the catalogued interfaces
 * and types to be registered, which is why the caller runs registerCatalogue() first.
 * catalogueGapsReport() needs only the list of gaps.
 */
#include "CatalogueListing.h"

#include "Catalogue.h"

#include "platform/soap/Registries.h"

#include <QStringList>
#include <QTextStream>

using namespace platform::soap;

namespace {

// Prefers the registered name and falls back on the type's own, so a parameter of an unregistered
// type can be shown too.
QString typeName(const TypeInfo& type) {
    if (const TypeRegistration* registration = RemClassRegistry().find(type))
        return registration->name;
    return QString::fromLatin1(type.name);
}

// Gives, for example, "Find(key: string, var count: integer): boolean". Input parameters carry no
// prefix, and an operation without a result ends at the bracket.
QString signature(const MethodInfo& method) {
    QStringList params;
    for (const ParamInfo& param : method.params) {
        const char* direction = param.direction == ParamDirection::InOut ? "var "
                                : param.direction == ParamDirection::Out ? "out "
                                                                         : "";
        // All three texts go into one arg() call, which replaces the markers in a single pass, so
        // a "%" inside a name is not taken for a marker.
        params << QStringLiteral("%1%2: %3")
                      .arg(QLatin1String(direction), QLatin1String(param.name), typeName(*param.type));
    }
    QString text =
        QStringLiteral("%1(%2)").arg(QLatin1String(method.name), params.join(QStringLiteral(", ")));
    if (method.result)
        text += QStringLiteral(": ") + typeName(*method.result);
    return text;
}

// The kinds without a word of their own share "type"; typeCounts() counts the same ones as other
// types.
const char* kindName(TypeKind kind) {
    switch (kind) {
    case TypeKind::Class:
        return "class";
    case TypeKind::Array:
        return "array";
    case TypeKind::Enumeration:
        return "enum";
    default:
        return "type";
    }
}

QString typeCounts(const UnitInfo& unit) {
    int classes = 0, arrays = 0, enumerations = 0, others = 0;
    // The conditional yields one of the four counters itself, not a copy, and the increment
    // applies to it. That works only while all four have the same type.
    for (const TypeInfo* type : unit.types)
        (type->kind == TypeKind::Class         ? classes
         : type->kind == TypeKind::Array       ? arrays
         : type->kind == TypeKind::Enumeration ? enumerations
                                               : others)++;
    return QStringLiteral("%1 classes, %2 arrays, %3 enumerations, %4 other types")
        .arg(classes)
        .arg(arrays)
        .arg(enumerations)
        .arg(others);
}

} // namespace

QString catalogueListing() {
    QString text;
    // The stream writes straight into text, which can therefore be returned without a flush.
    QTextStream out(&text);
    for (const UnitInfo* unit : integration::soap::catalogueUnits()) {
        out << "unit " << unit->name << ": " << typeCounts(*unit) << "\n";
        for (const InterfaceInfo* info : unit->interfaces) {
            const InterfaceRegistration* itf = InvRegistry().find(*info);
            out << "  interface " << info->name << ": " << info->methods.size() << " operations\n";
            out << "    namespace "
                << (itf->nameSpace.isEmpty() ? QStringLiteral("(not configured)") : itf->nameSpace) << "\n";
            out << "    style " << (itf->document ? "document/literal" : "RPC/encoded") << ", encoding "
                << (itf->encoding.isEmpty() ? QStringLiteral("(none)") : itf->encoding) << "\n";
            out << "    action \"" << itf->soapAction << "\"\n";
            for (const MethodInfo& method : info->methods)
                out << "    " << signature(method) << "\n";
        }
        for (const TypeInfo* type : unit->types) {
            const TypeRegistration* registration = RemClassRegistry().find(*type);
            out << "  " << kindName(type->kind) << " " << registration->name;
            // The external name appears only where it says something new: a type registered as
            // TItem with the external name Item reads "class TItem as Item".
            if (!registration->externalName.isEmpty() && registration->externalName != registration->name)
                out << " as " << registration->externalName;
            out << " {" << registration->nameSpace << "}\n";
        }
    }
    return text;
}

QString catalogueGapsReport() {
    QString text;
    QTextStream out(&text);
    const std::vector<integration::soap::CatalogueGap> gaps = integration::soap::catalogueGaps();
    out << "What the service descriptions leave open (" << gaps.size() << " points):\n";
    const char* unit = nullptr;
    for (const integration::soap::CatalogueGap& gap : gaps) {
        // A heading is written whenever the unit changes, so the gaps of one unit must stand
        // together or its heading is repeated. The names are compared as text, because equal names
        // may lie at different addresses.
        if (!unit || qstrcmp(unit, gap.unit) != 0) {
            unit = gap.unit;
            out << "unit " << unit << "\n";
        }
        out << "  " << gap.text << "\n";
    }
    return text;
}
