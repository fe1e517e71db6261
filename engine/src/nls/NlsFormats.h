#pragma once

#include "engine/Value.h"

#include "numbers/OracleNumber.h"

#include <optional>
#include <string>

namespace engine {

// The session's national-language settings that change how a text becomes a date or a number and
// back. A session starts with the engine's own defaults ('.' decimals, English month names, dates
// read as DD/MM/YYYY HH24:MI:SS); the suite's SET_NLS_PARAMETERS gives it Brazil's.
struct NlsSettings {
    std::string dateFormat = "DD/MM/YYYY HH24:MI:SS"; // NLS_DATE_FORMAT, for a text read as a date
    char decimal = '.';                               // NLS_NUMERIC_CHARACTERS, first character (D)
    char group = ',';                                 // second character (G)
    bool portugueseMonths = false;                    // NLS_DATE_LANGUAGE BRAZILIAN PORTUGUESE

    // NLS_DATE_FORMAT 'DD/MM/YYYY', NLS_NUMERIC_CHARACTERS ',.', NLS_DATE_LANGUAGE 'BRAZILIAN PORTUGUESE'.
    static NlsSettings brazilian();
};

// TO_CHAR(number, mask) and TO_NUMBER(text, mask) with 9, 0, D, G, '.', ',' and FM. Without FM the
// result keeps Oracle's blank for the sign and the mask's width; a number too wide for the mask
// gives '#' over that width.
// Both in decimals: every digit a NUMBER holds is written and read.
std::string formatNumber(const OracleNumber& number, const std::string& mask, const NlsSettings& nls);
OracleNumber parseNumber(const std::string& text, const std::string& mask, const NlsSettings& nls);

// TO_NUMBER(text) without a mask: digits with the session's decimal character. Empty when the
// text is no number.
std::optional<OracleNumber> parseNlsNumber(const std::string& text, const NlsSettings& nls);

} // namespace engine
