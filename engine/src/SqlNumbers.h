#pragma once

#include "OracleNumber.h"

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace engine::sqlnumbers {

// How a NUMBER travels between SQLite steps. Whole numbers within int64 go as INTEGER and numbers of
// up to fifteen significant digits as REAL (the double reads back as exactly those digits), so that
// keys, indexes and SQLite's own comparisons keep working on them. Only a number that neither can
// hold (123456789012345678901, 1/3) goes as a BLOB: a zero byte, then its digits as text. Every
// number has exactly one such form, so two equal numbers are equal to SQLite however they were made.
bool isTaggedNumber(sqlite3_value* value);
bool isTaggedNumber(std::string_view bytes);
std::string taggedBytes(const OracleNumber& number);
std::optional<OracleNumber> fromTaggedBytes(std::string_view bytes);

// An INTEGER, REAL or tagged number; nullopt for anything else (NULL, texts, other blobs).
std::optional<OracleNumber> storedNumber(sqlite3_value* value);

// A number from any value, texts read as Oracle reads them; ORA-01722 when it is no number.
OracleNumber numberArgument(sqlite3_value* value);

void resultNumber(sqlite3_context* context, const OracleNumber& number);

} // namespace engine::sqlnumbers
