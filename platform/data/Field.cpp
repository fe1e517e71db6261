/*
 * Turns the values of a query's columns into typed values and display text. A field holds no value
 * itself: it reads through its query by column index, and its writes and mask changes go back to
 * that query. For display, the type of the value at hand picks the rule; a number with a mask goes
 * through formatNumber(), which splits the mask into sections, rounds to the decimals of the
 * chosen section and joins literals, sign, grouped integer and fraction. Parsed masks and locale
 * symbols are cached per thread, while the default locale name is one string for the process.
 */
#include "platform/data/Field.h"

#include "platform/core/FormatSettings.h"
#include "platform/data/Query.h"

#include <QHash>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <vector>

namespace platform::data {

namespace {

// The symbol cache is keyed by locale name, so changing this name needs no cache to be cleared.
QString& defaultLocaleStorage() {
    static QString name = QStringLiteral("pt_BR");
    return name;
}

// One section of a number mask, read the way the desktop framework reads it: '0' a digit that is
// always shown, '#' a digit shown when significant, the first '.' the decimal point, a ',' anywhere
// turns on thousands grouping (its position does not matter), quoted text and any other character
// are literals. Literals before the first digit are printed before the number, those after the last
// digit after it; the rare literal among the digits goes to the nearer end.
struct NumberSection {
    QString prefix;
    QString suffix;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
};

// For "##,########,##0.00######" this gives thousands on, at least 1 integer digit and 2 to 8
// decimals; for "Total:,0" the prefix "Total:", thousands on and no decimals.
NumberSection parseSection(const QString& mask) {
    NumberSection section;
    bool afterPoint = false;
    bool seenIntegerZero = false;
    bool seenDigit = false;
    int decimalsSeen = 0;
    QString pending; // literals after the latest digit: a suffix unless another digit follows
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'"' || c == u'\'') {
            // A quote left open takes the rest of the mask as literal text, and the loop ends.
            const qsizetype end = mask.indexOf(c, i + 1);
            (seenDigit ? pending : section.prefix) += mask.mid(i + 1, end < 0 ? -1 : end - i - 1);
            if (end < 0)
                break;
            // Continues at the closing quote, which the loop's increment then steps over.
            i = end;
        } else if (c == u'0' || c == u'#') {
            // Another digit follows, so the pending literals lie among the digits: before the
            // decimal point they join the prefix, after it the suffix. "0-0" gets the prefix "-".
            if (!afterPoint)
                section.prefix += pending;
            else
                section.suffix += pending;
            pending.clear();
            seenDigit = true;
            if (afterPoint) {
                ++decimalsSeen;
                section.maxDecimals = decimalsSeen;
                if (c == u'0')
                    section.minDecimals = decimalsSeen;
            } else if (c == u'0' || seenIntegerZero) {
                // Once a '0' has been seen, a '#' to its right counts as an always shown digit
                // too: "0##" needs 3 digits, "##0" only 1.
                seenIntegerZero = true;
                ++section.minIntegerDigits;
            }
        } else if (c == u'.' && !afterPoint) {
            // A second point, like a comma after the point, matches neither of these branches and
            // becomes a literal.
            afterPoint = true;
        } else if (c == u',' && !afterPoint) {
            section.thousands = true;
        } else {
            (seenDigit ? pending : section.prefix) += c;
        }
    }
    section.suffix += pending;
    return section;
}

// Quotes stay in the sections, because parseSection() needs them to tell literals from mask
// characters; a ';' inside quotes does not split. The result has at least one section, even for an
// empty mask, and an empty section is kept: "0;;0.0" gives "0", "" and "0.0".
QStringList splitSections(const QString& mask) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// The decimal digits of |value| rounded half away from zero to `decimals` places. Rounding works on
// the value's 15 significant digits, so 1.005 with two places gives 1.01 as the operator expects.
struct Digits {
    QString integer;  // without leading zeros, may be empty
    QString fraction; // exactly `decimals` digits
    bool isZero() const {
        for (QChar c : integer + fraction)
            if (c != u'0')
                return false;
        return true;
    }
};

Digits roundedDigits(double value, int decimals) {
    Digits out;
    value = std::fabs(value);
    QString digits;
    int integerDigits = 0;
    if (value != 0 && std::isfinite(value)) {
        char buffer[64];
        // 14 decimals in exponent form are 15 significant digits: 1.005 becomes 100500000000000
        // with integerDigits 1. Zero, infinity and NaN skip this and come out as zeros only.
        std::snprintf(buffer, sizeof buffer, "%.14e", value);
        const QString text = QString::fromLatin1(buffer);
        const qsizetype e = text.indexOf(u'e');
        digits = text.left(e).remove(u'.');
        integerDigits = text.mid(e + 1).toInt() + 1;
    }
    // Number of leading digits that survive. Below zero the value is too small even to round up:
    // 0.0001 with two places gives -1, so all digits go.
    const int kept = integerDigits + decimals;
    if (kept < 0) {
        digits.clear();
        integerDigits = 0;
    } else if (kept < digits.size()) {
        // With kept at 0 the first digit alone decides: 0.005 with two places drops every digit,
        // carries a 1 in front and ends as fraction "01".
        const bool roundUp = digits[kept] >= u'5';
        digits.truncate(kept);
        if (roundUp) {
            int i = kept - 1;
            for (; i >= 0; --i) {
                if (digits[i] == u'9') {
                    digits[i] = u'0';
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            // The carry ran past the first digit: 9.99 with one place goes from "99" to "00" to
            // "100", and the integer part grows to two digits.
            if (i < 0) {
                digits.prepend(u'1');
                ++integerDigits;
            }
        }
    }
    // Place the digits around the decimal point.
    if (integerDigits > 0) {
        out.integer = digits.left(integerDigits);
        // Values beyond 15 digits are filled with zeros: 1e20 has 21 integer digits, of which 15
        // are known.
        out.integer = out.integer.leftJustified(integerDigits, u'0');
        out.fraction = digits.mid(integerDigits);
    } else {
        // Restores the zeros between the point and the first digit: 0.05 has integerDigits -1, so
        // "5" becomes "05".
        out.fraction = QString(-integerDigits, u'0') + digits;
    }
    out.fraction = out.fraction.leftJustified(decimals, u'0', true);
    while (out.integer.startsWith(u'0'))
        out.integer.remove(0, 1);
    return out;
}

QString groupThousands(const QString& integer, const QString& separator) {
    QString out;
    const qsizetype n = integer.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes in where a multiple of three digits remains: 1234567 is split before 2
        // and before 5.
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += integer[i];
    }
    return out;
}

// A grid formats every numeric cell it paints: the locale's symbols and the parsed mask are worked
// out once per locale and per mask, not once per cell.
struct LocaleSymbols {
    QString decimalPoint;
    QString groupSeparator;
    QString negativeSign;
};

// The reference points into the hash, where a later insert may move the entry. Use it at once and
// do not keep it; the same holds for parsedMask().
const LocaleSymbols& symbolsOf(const QString& localeName) {
    thread_local QHash<QString, LocaleSymbols> known;
    auto found = known.constFind(localeName);
    if (found == known.constEnd()) {
        const QLocale locale(localeName);
        found =
            known.insert(localeName, {locale.decimalPoint(), locale.groupSeparator(), locale.negativeSign()});
    }
    return *found;
}

struct ParsedMask {
    std::vector<NumberSection> sections; // positive; negative and zero when the mask has them
    std::vector<bool> empty;             // a section written but left empty
};

const ParsedMask& parsedMask(const QString& mask) {
    thread_local QHash<QString, ParsedMask> known;
    auto found = known.constFind(mask);
    if (found == known.constEnd()) {
        ParsedMask parsed;
        for (const QString& section : splitSections(mask)) {
            parsed.sections.push_back(parseSection(section));
            // A section without characters parses to one without digits, so formatNumber() needs
            // this flag to fall back to the positive section.
            parsed.empty.push_back(section.isEmpty());
        }
        found = known.insert(mask, std::move(parsed));
    }
    return *found;
}

QString generalFormat(double value, const LocaleSymbols& symbols) {
    // Up to 15 significant digits, no grouping; only the decimal point follows the locale.
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', symbols.decimalPoint);
    return text;
}

} // namespace

Field::Field(Query& query, int index, QString name)
    : m_query(query)
    , m_index(index)
    , m_name(std::move(name)) {}

QVariant Field::value() const {
    return m_query.currentValue(m_index);
}

bool Field::isNull() const {
    return value().isNull();
}

double Field::asFloat() const {
    const QVariant v = value();
    return v.isNull() ? 0.0 : v.toDouble();
}

int Field::asInteger() const {
    const QVariant v = value();
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return v.isNull() ? 0 : static_cast<int>(std::lround(v.toDouble()));
}

Field::DataType Field::dataTypeOf(const QVariant& value) {
    if (value.isNull())
        return DataType::Unknown;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return DataType::Float;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return DataType::DateTime;
    case QMetaType::QString:
        return DataType::String;
    // Types not listed, a bool among them, count as unknown and are shown through toString().
    default:
        return DataType::Unknown;
    }
}

QString Field::asString() const {
    const QVariant v = value();
    switch (dataTypeOf(v)) {
    case DataType::Float:
        // Unlike displayText(), this ignores mask and locale: the decimal separator is always a
        // point.
        return QString::number(v.toDouble(), 'g', 15);
    case DataType::DateTime:
        return FormatSettings::dateTimeToStr(v.toDateTime());
    default:
        return v.toString();
    }
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    if (v.isNull())
        return QDateTime();
    if (dataTypeOf(v) == DataType::DateTime)
        return v.toDateTime();
    // Text must match this pattern exactly; anything else gives an invalid date-time.
    return QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void Field::setValue(const QVariant& value) {
    m_query.setFieldValue(m_index, value);
}

void Field::setDisplayFormat(const QString& mask) {
    // The query stores the mask by column name and writes it back into m_displayFormat of the
    // field it finds.
    m_query.setDisplayFormat(m_name, mask);
}

QString Field::displayText() const {
    return displayTextOf(value());
}

QString Field::displayTextOf(const QVariant& value) const {
    switch (dataTypeOf(value)) {
    case DataType::Float:
        if (m_displayFormat.isEmpty())
            return generalFormat(value.toDouble(), symbolsOf(defaultLocaleName()));
        return formatNumber(value.toDouble(), m_displayFormat);
    case DataType::DateTime:
        if (m_displayFormat.isEmpty())
            return FormatSettings::dateTimeToStr(value.toDateTime());
        return value.toDateTime().toString(FormatSettings::qtFormat(m_displayFormat));
    default:
        return value.toString();
    }
}

void Field::setDefaultLocaleName(const QString& localeName) {
    defaultLocaleStorage() = localeName;
}

QString Field::defaultLocaleName() {
    return defaultLocaleStorage();
}

QString Field::formatNumber(double value, const QString& mask, const QString& localeName) {
    const LocaleSymbols& locale = symbolsOf(localeName.isEmpty() ? defaultLocaleName() : localeName);
    if (mask.isEmpty())
        return generalFormat(value, locale);

    // Sections: positive;negative;zero. The negative section prints no sign of its own.
    const ParsedMask& sections = parsedMask(mask);
    const NumberSection* section = &sections.sections[0];
    bool printSign = value < 0;
    // An empty negative section, as in "0;;0.0", leaves the positive one in use, with the sign
    // printed.
    if (value < 0 && sections.sections.size() > 1 && !sections.empty[1]) {
        section = &sections.sections[1];
        printSign = false;
    }
    // The zero section is chosen by the rounded digits, not by the value: 0.004 under
    // "0.00;;\"-\"" rounds to zero and prints "-".
    Digits digits = roundedDigits(value, section->maxDecimals);
    if (digits.isZero() && sections.sections.size() > 2 && !sections.empty[2]) {
        section = &sections.sections[2];
        digits = roundedDigits(value, section->maxDecimals);
        printSign = false;
    }
    // A negative value that rounds to zero loses its sign: -0.4 under "0" prints "0", not "-0".
    if (digits.isZero())
        printSign = false;

    QString integer = digits.integer;
    // Without a '0' before the point the integer part may stay empty: 0.5 under "#.00" prints
    // ",50" in pt_BR.
    if (integer.size() < section->minIntegerDigits)
        integer = integer.rightJustified(section->minIntegerDigits, u'0');
    QString fraction = digits.fraction;
    // Drops zeros beyond the required decimals: under "0.00######" 1.5 keeps "50" and 1.125 keeps
    // "125".
    while (fraction.size() > section->minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);

    // The sign stands before the prefix: in pt_BR -1234 under "Total:,0" gives "-Total:1.234".
    QString text = printSign ? locale.negativeSign : QString();
    text += section->prefix;
    text += section->thousands ? groupThousands(integer, locale.groupSeparator) : integer;
    if (!fraction.isEmpty())
        text += locale.decimalPoint + fraction;
    text += section->suffix;
    return text;
}

} // namespace platform::data
