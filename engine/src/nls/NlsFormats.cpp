/*
 * Prints numbers through a mask and reads them back, with the separators of the session.
 * numberMask() splits the mask into integer and fraction parts, which formatNumber() fills with
 * digits and parseNumber() uses as limits. Both reading functions go through readNumber(), which
 * rewrites the text with a plain '.' for OracleNumber::parse(); parseNumber() throws on bad text,
 * while parseNlsNumber() needs no mask and returns nothing.
 */
#include "nls/NlsFormats.h"

#include "engine/Error.h"

#include "core/UnicodeCase.h"
#include "nls/FormatElements.h"
#include "numbers/NumberText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <vector>

namespace engine {

NlsSettings NlsSettings::brazilian() {
    NlsSettings nls;
    nls.dateFormat = "DD/MM/YYYY";
    nls.decimal = ',';
    nls.group = '.';
    nls.portugueseMonths = true;
    return nls;
}

namespace {
// ----- numbers -----

struct NumberMask {
    bool fillMode = false;
    std::string integerPart; // '9', '0' and 'G' (the group separator), left to right
    std::string fraction;    // '9' and '0'
    bool hasDecimal = false;
    char decimal = '.';
    char group = ',';
    std::size_t width = 0; // the mask's length without FM
};

// With Brazilian settings 9G999D00 gives integerPart 9G999, fraction 00, decimal ',', group '.'
// and width 8. D and G follow the session, while '.' and ',' in the mask stand for themselves.
NumberMask numberMask(const std::string& mask, const NlsSettings& nls, const char* function) {
    const std::string upper = upperUtf8(mask);
    NumberMask parsed;
    std::size_t i = 0;
    if (upper.compare(0, 2, "FM") == 0) {
        parsed.fillMode = true;
        i = 2;
    }
    parsed.width = upper.size() - i;
    for (; i < upper.size(); ++i) {
        const char c = upper[i];
        if (c == '9' || c == '0') {
            (parsed.hasDecimal ? parsed.fraction : parsed.integerPart) += c;
        } else if ((c == 'D' || c == '.') && !parsed.hasDecimal) {
            parsed.hasDecimal = true;
            parsed.decimal = c == 'D' ? nls.decimal : '.';
        } else if ((c == 'G' || c == ',') && !parsed.hasDecimal && !parsed.integerPart.empty()) {
            parsed.integerPart += 'G';
            parsed.group = c == 'G' ? nls.group : ',';
        } else if (c == 'D' || c == '.' || c == 'G' || c == ',') {
            // Reached by a second decimal mark, or by a group separator that comes before the
            // first digit or after the decimal mark.
            throw Error(1481, "invalid number format model");
        } else {
            unsupportedElement(elementAt(upper, i), function);
        }
    }
    return parsed;
}

std::size_t digitPositions(const std::string& part) {
    return static_cast<std::size_t>(std::count_if(part.begin(), part.end(), [](char c) { return c != 'G'; }));
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The digit counts travel with the value so that parseNumber() can hold the text to the mask;
// leading zeros count as digits too.
struct ReadNumber {
    OracleNumber value;
    std::size_t integerDigits = 0;
    std::size_t fractionDigits = 0;
};

// A number written with `decimal` before its fraction and, when `group` is not '\0', that character
// between thousands; a sign may lead. Nothing when any other character stands in it.
std::optional<ReadNumber> readNumber(const std::string& text, char decimal, char group) {
    const std::string value = trimmed(text);
    std::string plain;
    ReadNumber read;
    bool afterDecimal = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if ((c == '-' || c == '+') && i == 0) {
            plain += c;
        } else if (isDigit(c)) {
            plain += c;
            ++(afterDecimal ? read.fractionDigits : read.integerDigits);
        } else if (c == decimal && decimal != '\0' && !afterDecimal) {
            plain += '.';
            afterDecimal = true;
        } else if (c != group || group == '\0' || afterDecimal) {
            return std::nullopt;
        }
    }
    // A sign or a decimal mark without digits is not a number.
    if (read.integerDigits + read.fractionDigits == 0)
        return std::nullopt;
    const auto number = OracleNumber::parse(plain);
    if (!number)
        return std::nullopt;
    read.value = *number;
    return read;
}
} // namespace

std::string formatNumber(const OracleNumber& number, const std::string& mask, const NlsSettings& nls) {
    const NumberMask format = numberMask(mask, nls, "TO_CHAR");
    const auto decimals = static_cast<long long>(format.fraction.size());
    // Rounding comes before the size check because it can carry into a new digit: 9.99 under 9D9
    // becomes 10.0, no longer fits one integer position and prints as ####.
    const OracleNumber rounded = number.rounded(decimals);
    const std::string digits = rounded.fixedText(decimals);
    const auto point = digits.find('.');
    std::string integerDigits = digits.substr(0, point);
    const std::string fractionDigits = point == std::string::npos ? std::string() : digits.substr(point + 1);
    if (integerDigits == "0")
        integerDigits = format.fraction.empty() ? "0" : ""; // 0.5 is ".50"; zero alone still shows
    const std::size_t positions = digitPositions(format.integerPart);
    if (integerDigits.size() > positions)
        return std::string(format.width + 1, '#');

    // The integer positions print from the first significant digit or the first '0' of the mask.
    const std::size_t firstZero = std::min(format.integerPart.find('0'), format.integerPart.size());
    const std::size_t firstZeroDigit = digitPositions(format.integerPart.substr(0, firstZero));
    // Under 990 the value 5 starts at position 2 and prints blanks before it; under 099 the mask's
    // 0 moves the start to position 0, giving 005. A dropped integer zero returns the same way:
    // 0.5 under 990D00 shows 0.50.
    const std::size_t firstPrinted = std::min(positions - integerDigits.size(), firstZeroDigit);
    std::string body;
    std::size_t digit = 0;
    for (const char element : format.integerPart) {
        if (element == 'G') {
            // A separator shows only after a printed digit; 12 under 9G999 gets a blank there
            // instead.
            body += digit > firstPrinted ? format.group : ' ';
            continue;
        }
        const std::size_t fromRight = positions - digit; // 1 for the units
        body +=
            digit >= firstPrinted
                ? (fromRight <= integerDigits.size() ? integerDigits[integerDigits.size() - fromRight] : '0')
                : ' ';
        ++digit;
    }
    std::size_t fractionShown = fractionDigits.size();
    if (format.fillMode) { // FM drops the trailing zeros that stand on 9s
        // 1.50 prints as 1.5 under FM9D99 but stays 1.50 under FM9D90, since the mask's 0 holds
        // its place.
        while (fractionShown > 0 && format.fraction[fractionShown - 1] == '9' &&
               fractionDigits[fractionShown - 1] == '0')
            --fractionShown;
    }
    if (format.hasDecimal)
        body += format.decimal;
    body += fractionDigits.substr(0, fractionShown);

    std::string out = " " + body;
    const bool negative = rounded.isNegative();
    // The blank put in front of the body leaves room for the sign, which sits right before the
    // first printed character: -12 under 9999 has two blanks, then -12.
    if (negative)
        out[out.find_first_not_of(' ') - 1] = '-';
    if (format.fillMode)
        out = trimmed(out);
    return out;
}

OracleNumber parseNumber(const std::string& text, const std::string& mask, const NlsSettings& nls) {
    const NumberMask format = numberMask(mask, nls, "TO_NUMBER");
    const bool grouped = format.integerPart.find('G') != std::string::npos;
    // A '\0' switches a separator off, so text with a decimal mark or grouping that the mask lacks
    // is refused. More digits than the mask has positions fail too: 1234 under 999 raises error
    // 1722.
    const auto read =
        readNumber(text, format.hasDecimal ? format.decimal : '\0', grouped ? format.group : '\0');
    if (!read || read->integerDigits > digitPositions(format.integerPart) ||
        read->fractionDigits > format.fraction.size())
        throw Error(1722, "invalid number");
    return read->value;
}

// Grouping is not accepted here, so with Brazilian settings 1234,5 is read and 1.234,5 gives
// nothing.
std::optional<OracleNumber> parseNlsNumber(const std::string& text, const NlsSettings& nls) {
    const auto read = readNumber(text, nls.decimal, '\0');
    if (!read)
        return std::nullopt;
    return read->value;
}

} // namespace engine
