/*
 * Turns assignments such as order.items[2].key=5 into the typed slots of a call. The constructor
 * makes a slot for each parameter and one for the result, if there is one. assign() picks the
 * parameter by the first path segment, lets step() walk down the rest, and has setScalar() write
 * the text where the path ends. Type and slot move together on that walk, so that the type
 * describes what the slot points to.
 */
#include "ArgumentBuilder.h"

#include "platform/core/Exception.h"
#include "platform/soap/Remotable.h"

#include <QRegularExpression>

using namespace platform::soap;

namespace {

[[noreturn]] void refuse(const QString& message) {
    throw platform::Exception(message.toStdString());
}

// Parses a scalar the way the reader parses the same text from an answer.
void setScalar(const TypeInfo& type, void* slot, const QString& text) {
    // Escaped, so that "<" or "&" in a value stays text instead of becoming markup in the made-up
    // element.
    const QByteArray element = "<v>" + text.toHtmlEscaped().toUtf8() + "</v>";
    try {
        readElement(element, type, slot);
    } catch (const std::exception&) {
        refuse(QStringLiteral("\"%1\" is not a valid %2").arg(text, QLatin1String(type.name)));
    }
}

// Walks one path segment down from a slot, creating objects and array elements as needed.
void* step(const TypeInfo*& type, void* slot, const QString& segment) {
    // "items[2]" gives "items" and "2", while "items" leaves the second capture empty. An empty
    // segment, as in "a..b", does not match and is refused.
    static const QRegularExpression indexed(QStringLiteral("^(\\w+)(?:\\[(\\d+)\\])?$"));
    const QRegularExpressionMatch match = indexed.match(segment);
    if (!match.hasMatch())
        refuse(QStringLiteral("cannot read \"%1\"").arg(segment));
    if (type->kind != TypeKind::Class)
        refuse(QStringLiteral("%1 has no members").arg(QLatin1String(type->name)));
    // A new object is stored in its slot at once, so the next assignment finds it: p.a=1 and p.b=2
    // fill the same object.
    TRemotable* object = type->object(slot);
    if (!object) {
        object = type->cls->create();
        type->setObject(slot, object);
    }
    const PropertyInfo* property = nullptr;
    // Starts at the object's own class and goes up through its parents, so inherited members are
    // found as well.
    for (const ClassInfo* cls = &object->classInfo(); cls && !property; cls = cls->parent)
        for (const PropertyInfo& p : cls->properties)
            if (match.captured(1) == QLatin1String(p.name))
                property = &p;
    if (!property)
        refuse(QStringLiteral("%1 has no member %2").arg(QLatin1String(type->name), match.captured(1)));
    // Where a member has a flag for being specified, naming it sets the flag, even when the path
    // only passes through it.
    if (property->specified)
        *property->specified(object) = true;
    type = property->type;
    void* field = property->field(object);
    if (match.captured(2).isEmpty())
        return field;
    if (type->kind != TypeKind::Array)
        refuse(QStringLiteral("%1 is not an array").arg(match.captured(1)));
    const std::size_t index = match.captured(2).toUInt();
    // Checked before the resize, which would otherwise allocate as many elements as were typed.
    if (index > 10000)
        refuse(QStringLiteral("index %1 is too large").arg(index));
    // Grows but never shrinks: items[2] on an empty array makes three elements, and a later
    // items[0] keeps them.
    if (type->array->size(field) <= index)
        type->array->resize(field, index + 1);
    void* element = type->array->at(field, index);
    type = type->array->element;
    return element;
}

} // namespace

// Slots are made in parameter order, so index i means the same parameter here, in assign() and
// when the answer is printed. The method is kept by reference and must outlive the builder.
ArgumentBuilder::ArgumentBuilder(const MethodInfo& method)
    : m_method(method) {
    for (const ParamInfo& param : method.params)
        m_args.push_back({param.type, param.type->createSlot()});
    if (method.result)
        m_result = {method.result, method.result->createSlot()};
}

ArgumentBuilder::~ArgumentBuilder() {
    for (Argument& arg : m_args)
        arg.type->destroySlot(arg.slot);
    if (m_result.slot)
        m_result.type->destroySlot(m_result.slot);
}

void ArgumentBuilder::assign(const QString& assignment) {
    const qsizetype equals = assignment.indexOf(QLatin1Char('='));
    // Refuses both a missing "=" (-1) and an empty name (0). Only the first "=" splits, so "a=b=c"
    // assigns "b=c", and dots in the value are left alone.
    if (equals <= 0)
        refuse(QStringLiteral("\"%1\" is not name=value").arg(assignment));
    const QStringList path = assignment.left(equals).split(QLatin1Char('.'));
    const QString value = assignment.mid(equals + 1);
    std::size_t index = m_method.params.size();
    for (std::size_t i = 0; i < m_method.params.size(); ++i)
        if (path.first() == QLatin1String(m_method.params[i].name))
            index = i;
    if (index == m_method.params.size())
        refuse(QStringLiteral("%1 has no parameter %2").arg(QLatin1String(m_method.name), path.first()));
    const TypeInfo* type = m_args[index].type;
    void* slot = m_args[index].slot;
    for (qsizetype i = 1; i < path.size(); ++i)
        slot = step(type, slot, path[i]);
    // The path has to end at something that can be read from plain text.
    if (type->kind == TypeKind::Class || type->kind == TypeKind::Array)
        refuse(QStringLiteral("%1 needs members or items, not a value").arg(assignment.left(equals)));
    setScalar(*type, slot, value);
}
