#pragma once

#include "dialect/parse/SyntaxTree.h"

#include <cstddef>
#include <string_view>

namespace engine::dialect {

// The stand-in's own limits on a statement, checked before any work on it: what is beyond them is
// refused naming the limit, never left to a crash or to SQLite's internal message.

// The longest Oracle text the adapter takes: its tokens and tree take some four hundred times the
// text at worst (a sum of single digits), so this keeps a statement within half a gigabyte and a few
// seconds. Statements a program builds (a thousand values IN a list, thousands of bind names) stay
// far below it.
constexpr std::size_t maxStatementBytes = 1024 * 1024;
// Distinct bind names in one statement (SQLite's default SQLITE_MAX_VARIABLE_NUMBER).
constexpr std::size_t maxBindValues = 32766;
// Items of a select list: Oracle's limit (ORA-01792).
constexpr std::size_t maxSelectColumns = 1000;
// Queries joined by UNION, INTERSECT and MINUS at one level (SQLite's SQLITE_MAX_COMPOUND_SELECT).
constexpr std::size_t maxCompoundParts = 500;

void checkStatementSize(std::string_view sql);
void checkBindValues(std::size_t distinctNames);
// Select lists and compound queries at every level of the statement.
void checkQueryLimits(const Sequence& statement);

} // namespace engine::dialect
