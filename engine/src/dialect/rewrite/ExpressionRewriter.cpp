#include "dialect/rewrite/ExpressionRewriter.h"

#include "dialect/rewrite/BlankPaddedComparison.h"
#include "dialect/rewrite/IntervalRewriter.h"
#include "dialect/rewrite/OperatorRewriter.h"
#include "dialect/rewrite/RewriteSupport.h"

#include "engine/Error.h"

#include <algorithm>
#include <iterator>

namespace engine::dialect {

namespace {
[[noreturn]] void unsupported(const std::string& construct) {
    throw Error(Error::UnsupportedSyntax,
                "invalid SQL statement: " + construct + " is not supported by the Oracle adapter");
}

void collectLevel(const Sequence& level, StatementContext& context) {
    bool inTableList = false;
    for (std::size_t i = 0; i < level.size(); ++i) {
        const Node& node = level[i];
        if (node.kind == Node::Kind::Group) {
            collectLevel(node.children, context);
            continue;
        }
        if (node.isAnyWord({"FROM", "JOIN", "UPDATE", "INTO", "DELETE"})) {
            inTableList = true;
            continue;
        }
        if (node.kind == Node::Kind::Name && node.parts.size() == 1 && i + 2 < level.size() &&
            level[i + 1].isWord("AS") && level[i + 2].isQuery())
            context.qualifiers.insert(node.upperPart(0)); // a query named in WITH
        if (!inTableList)
            continue;
        if (node.isSymbol(",") || node.isWord("AS"))
            continue;
        if (node.kind != Node::Kind::Name || isReservedWord(node)) {
            inTableList = false;
            continue;
        }
        if (node.parts.size() == 2) {
            context.qualifiedTables.insert(node.upperName());
            context.qualifiers.insert(node.upperPart(1));
        } else if (node.parts.size() == 1) {
            context.qualifiers.insert(node.upperPart(0));
        }
    }
}

void rejectUnsupported(const Sequence& level, std::size_t i) {
    const Node& node = level[i];
    const Node* next = i + 1 < level.size() ? &level[i + 1] : nullptr;
    if (node.isWord("CONNECT") && next && next->isWord("BY"))
        unsupported("CONNECT BY (hierarchical query; only SELECT ... FROM DUAL CONNECT BY LEVEL <= n is)");
    if (node.isWord("START") && next && next->isWord("WITH"))
        unsupported("START WITH (hierarchical query)");
    if (node.isWord("FOR") && next && next->isWord("UPDATE"))
        unsupported("SELECT ... FOR UPDATE");
    if (node.isWord("FETCH") && next && next->isAnyWord({"FIRST", "NEXT"}))
        unsupported("FETCH FIRST");
    // Reserved words of Oracle only: anything else may be the name of a column.
    for (const char* word : {"PRIOR", "ROWNUM", "RETURNING"}) {
        if (node.isWord(word))
            unsupported(word);
    }
    if (node.isAnyWord({"PIVOT", "UNPIVOT"}) && next && next->kind == Node::Kind::Group)
        unsupported(node.upperName());
    if (node.isSymbol(":=") || node.isSymbol("=>"))
        unsupported("PL/SQL assignment or named argument (" + node.text + ")");
    if (node.isSymbol("@"))
        unsupported("database link (@)");
}

Sequence functionCall(std::string name, Sequence arguments = {}) {
    return {Node::word(std::move(name)), Node::group(std::move(arguments))};
}

// What an expression is known to be without the schema: a literal, or a call of a function that always
// gives a number or always a text. A column is of no known type here.
enum class StaticType { Unknown, Number, Text };

StaticType callType(const Node& name) {
    if (name.kind != Node::Kind::Name || name.parts.size() != 1 || isReservedWord(name))
        return StaticType::Unknown;
    if (name.isAnyWord({"ORVAN_ARITHMETIC", "ORVAN_NUMBER", "TO_NUMBER", "LENGTH", "LENGTHB", "INSTR",
                        "INSTRB", "ABS", "MOD", "FLOOR", "CEIL", "SIGN", "COUNT", "ASCII"}))
        return StaticType::Number;
    if (name.isAnyWord({"CONCAT", "SUBSTR", "SUBSTRB", "TO_CHAR", "UPPER", "LOWER", "INITCAP", "LTRIM",
                        "RTRIM", "TRIM", "LPAD", "RPAD", "REPLACE", "TRANSLATE"}))
        return StaticType::Text;
    return StaticType::Unknown;
}

StaticType literalOrCallType(const Sequence& level, std::size_t first, std::size_t last) {
    if (first == last) {
        if (level[first].kind == Node::Kind::Number)
            return StaticType::Number;
        const bool text = level[first].kind == Node::Kind::String && !level[first].text.empty();
        return text ? StaticType::Text : StaticType::Unknown; // '' is NULL, of no type
    }
    if (last == first + 1 && level[last].kind == Node::Kind::Group)
        return callType(level[first]);
    return StaticType::Unknown;
}

// The type of a whole expression: a literal (a signed number too) or such a call.
StaticType expressionType(const Sequence& piece) {
    if (piece.size() == 2 && piece[0].isSymbol("-") && piece[1].kind == Node::Kind::Number)
        return StaticType::Number;
    return piece.empty() ? StaticType::Unknown : literalOrCallType(piece, 0, piece.size() - 1);
}

// SUM, COUNT or AVG (over a window or not), or NVL (COALESCE) of a column and a number: taken for a
// number, which DECODE need not convert on every row (a column is left to SQLite, as above).
bool numericExpression(const Sequence& piece) {
    if (piece.size() < 2 || piece[0].kind != Node::Kind::Name || piece[1].kind != Node::Kind::Group)
        return false;
    const bool windowed = piece.size() == 4 && piece[2].isWord("OVER") && piece[3].kind == Node::Kind::Group;
    if (piece[0].isAnyWord({"SUM", "COUNT", "AVG"}))
        return piece.size() == 2 || windowed;
    if (piece.size() != 2 || !piece[0].isAnyWord({"NVL", "COALESCE"}))
        return false;
    const auto arguments = split(piece[1].children);
    return arguments.size() == 2 && arguments[0].size() == 1 && arguments[0][0].kind == Node::Kind::Name &&
           arguments[1].size() == 1 && arguments[1][0].kind == Node::Kind::Number;
}

// A column named alone (T.CODIGO, CODIGO), not a pseudo-column the adapter has placed itself.
bool isBareColumn(const Sequence& level, std::size_t first, std::size_t last) {
    return first == last && level[first].kind == Node::Kind::Name && !isReservedWord(level[first]) &&
           !level[first].isAnyWord(
               {"LEVEL", "ROWID", "SYSDATE", "USER", "CONNECT_BY_ISLEAF", "CONNECT_BY_ISCYCLE"});
}

bool isNumberLiteral(const Sequence& level, std::size_t first, std::size_t last) {
    return (first == last && level[first].kind == Node::Kind::Number) ||
           (last == first + 1 && level[first].isSymbol("-") && level[last].kind == Node::Kind::Number);
}

// Oracle compares a VARCHAR2 column with a number as numbers ('01' = 1, '10' > 9). SQLite gives a
// number literal no type of its own and compares it as the column's text; CAST(... AS NUMERIC) gives
// it one, and SQLite then reads the column's text as a number. A NUMBER column keeps its index.
// Returns how many nodes fewer the sequence holds.
std::size_t castToNumeric(Sequence& level, std::size_t first, std::size_t last) {
    Sequence operand(std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(first)),
                     std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(last + 1)));
    operand.push_back(Node::word("AS"));
    operand.push_back(Node::word("NUMERIC"));
    level.erase(level.begin() + static_cast<std::ptrdiff_t>(first + 1),
                level.begin() + static_cast<std::ptrdiff_t>(last + 1));
    level[first] = Node::group(functionCall("CAST", std::move(operand)));
    return last - first;
}

// The conversion DECODE applies to its expression and searches: to the type of the first search,
// when that is known (a literal or a call of one result type); SQLite alone would compare 1 with '1' as
// different values. A bare column is left to SQLite's affinity, which converts the search to the
// column's type: right for the everyday DECODE(column, 'V', ...), and no function call on every row;
// its number literals go as CAST(... AS NUMERIC) when the first search is a number, as a comparison's do.
Node decodeOperand(const Sequence& piece, StaticType type) {
    if (type == StaticType::Unknown || expressionType(piece) == type)
        return Node::group(piece);
    return Node::group(functionCall(type == StaticType::Number ? "to_number" : "to_char", piece));
}

// DECODE(expr, search1, result1, ..., [default]) as CASE WHEN expr IS search ...: IS makes a NULL
// search match a NULL expression, as DECODE does.
Sequence decodeAsCase(const Node& arguments) {
    const auto pieces = split(arguments.children);
    if (pieces.size() < 3)
        throw Error(938, "not enough arguments for function (DECODE)");
    const bool column =
        pieces[0].size() == 1 && pieces[0][0].kind == Node::Kind::Name && !isReservedWord(pieces[0][0]);
    StaticType type = column ? StaticType::Unknown : expressionType(pieces[1]);
    if (type == StaticType::Number && numericExpression(pieces[0]))
        type = StaticType::Unknown;
    const Node expression = decodeOperand(pieces[0], type);
    // A column searched for numbers: read as a number, as a comparison reads it.
    const bool columnSearchedForNumbers = column && expressionType(pieces[1]) == StaticType::Number;
    Sequence out{Node::word("CASE")};
    std::size_t at = 1;
    for (; at + 1 < pieces.size(); at += 2) {
        out.push_back(Node::word("WHEN"));
        out.push_back(expression);
        out.push_back(Node::word("IS"));
        if (Sequence search = pieces[at];
            columnSearchedForNumbers && isNumberLiteral(search, 0, search.size() - 1)) {
            castToNumeric(search, 0, search.size() - 1);
            out.push_back(Node::group(std::move(search)));
        } else {
            out.push_back(decodeOperand(pieces[at], type));
        }
        out.push_back(Node::word("THEN"));
        out.insert(out.end(), pieces[at + 1].begin(), pieces[at + 1].end());
    }
    if (at < pieces.size()) {
        out.push_back(Node::word("ELSE"));
        out.insert(out.end(), pieces[at].begin(), pieces[at].end());
    }
    out.push_back(Node::word("END"));
    return out;
}

// EXTRACT(YEAR | MONTH | DAY FROM date) as orvan_extract('YEAR', date). Dates hold no time zone, and
// Oracle refuses the time fields on a DATE.
Sequence extractCall(const Node& arguments) {
    const Sequence& inside = arguments.children;
    if (inside.size() < 3 || !inside[1].isWord("FROM"))
        throw Error(907, "missing right parenthesis (EXTRACT(field FROM value))");
    if (!inside[0].isAnyWord({"YEAR", "MONTH", "DAY"}))
        unsupported("EXTRACT(" + inside[0].upperName() + " FROM ...)");
    Sequence call{Node::string(inside[0].upperName()), Node::symbol(",")};
    call.insert(call.end(), inside.begin() + 2, inside.end());
    return functionCall("orvan_extract", std::move(call));
}

// TRIM([LEADING | TRAILING | BOTH] [character] FROM text) as orvan_trim('L' | 'T' | 'B', character,
// text); a blank when no character is named. TRIM(text) stays SQLite's call.
bool trimCall(const Node& arguments, Sequence& replacement) {
    const Sequence& inside = arguments.children;
    const auto from =
        std::find_if(inside.begin(), inside.end(), [](const Node& node) { return node.isWord("FROM"); });
    if (from == inside.end())
        return false;
    auto first = inside.begin();
    std::string side = "B";
    if (first != from && first->isAnyWord({"LEADING", "TRAILING", "BOTH"})) {
        side = first->upperName().substr(0, 1);
        ++first;
    }
    if (from + 1 == inside.end() || (side == "B" && first == inside.begin() && first == from))
        throw Error(936, "missing expression (TRIM ... FROM)");
    Sequence call{Node::string(side), Node::symbol(",")};
    if (first == from)
        call.push_back(Node::string(" "));
    else
        call.insert(call.end(), first, from);
    call.push_back(Node::symbol(","));
    call.insert(call.end(), from + 1, inside.end());
    replacement = functionCall("orvan_trim", std::move(call));
    return true;
}

// LISTAGG(value [, separator]) [WITHIN GROUP (ORDER BY key [ASC|DESC] [NULLS FIRST|LAST], ...)] as
// orvan_listagg(value, separator, key1, 'A' | 'D' with 'F' | 'L', key2, ...): the aggregate sorts
// what it gathered itself. Returns the number of nodes it replaces.
std::size_t listaggCall(const Sequence& level, std::size_t i, Sequence& replacement) {
    const Sequence& inside = level[i + 1].children;
    if (!inside.empty() && inside[0].isAnyWord({"DISTINCT", "ALL"}))
        unsupported("LISTAGG(" + inside[0].upperName() + " ...)");
    auto pieces = split(inside);
    if (pieces.empty() || pieces.size() > 2 || pieces[0].empty())
        throw Error(909, "invalid number of arguments (LISTAGG)");
    if (pieces.size() == 2 &&
        std::any_of(pieces[1].begin(), pieces[1].end(), [](const Node& node) { return node.isWord("ON"); }))
        unsupported("LISTAGG ... ON OVERFLOW");
    Sequence arguments = pieces[0];
    arguments.push_back(Node::symbol(","));
    if (pieces.size() == 2)
        arguments.insert(arguments.end(), pieces[1].begin(), pieces[1].end());
    else
        arguments.push_back(Node::word("NULL"));
    std::size_t replaced = 2;
    const bool within = i + 4 < level.size() && level[i + 2].isWord("WITHIN") &&
                        level[i + 3].isWord("GROUP") && level[i + 4].kind == Node::Kind::Group;
    if (within) {
        const Sequence& order = level[i + 4].children;
        if (order.size() < 3 || !order[0].isWord("ORDER") || !order[1].isWord("BY"))
            throw Error(906, "missing ORDER BY in WITHIN GROUP (LISTAGG)");
        for (Sequence key : split(Sequence(order.begin() + 2, order.end()))) {
            bool descending = false;
            bool nullsFirst = false;
            bool explicitNulls = false;
            if (key.size() >= 2 && key[key.size() - 2].isWord("NULLS")) {
                nullsFirst = key.back().isWord("FIRST");
                explicitNulls = true;
                key.resize(key.size() - 2);
            }
            if (!key.empty() && key.back().isAnyWord({"ASC", "DESC"})) {
                descending = key.back().isWord("DESC");
                key.pop_back();
            }
            if (key.empty())
                throw Error(936, "missing expression (LISTAGG ORDER BY)");
            if (!explicitNulls)
                nullsFirst = descending; // Oracle: NULLs last ascending, first descending
            arguments.push_back(Node::symbol(","));
            arguments.insert(arguments.end(), key.begin(), key.end());
            arguments.push_back(Node::symbol(","));
            arguments.push_back(Node::string(std::string(descending ? "D" : "A") + (nullsFirst ? "F" : "L")));
        }
        replaced = 5;
    }
    const std::size_t after = i + replaced;
    if (after < level.size() && level[after].isWord("OVER"))
        unsupported("LISTAGG ... OVER (analytic LISTAGG)");
    replacement = functionCall("orvan_listagg", std::move(arguments));
    return replaced;
}

// CAST(value AS INTEGER | NUMBER[(precision[, scale])] | DECIMAL ...) as orvan_cast_number(value,
// precision, scale): Oracle rounds to the scale (CAST(3.7 AS INTEGER) is 4) where SQLite truncates.
// CAST(value AS DATE) as orvan_cast_date(value) and CAST(value AS VARCHAR2(n) | CHAR(n) ...) as
// orvan_cast_text(value, n, 'C' or 'B', padded): SQLite would make a number of the text
// '05/01/2024' (5) and write a date or a number in its own form, at any length. Casts to other types
// are SQLite's.
Node numberNode(std::string digits) {
    Node node;
    node.kind = Node::Kind::Number;
    node.text = std::move(digits);
    return node;
}

// The length of a text type counts characters for NVARCHAR2, NCHAR and (n CHAR), bytes otherwise
// (NLS_LENGTH_SEMANTICS BYTE, the server's default); CHAR and NCHAR pad with blanks.
Sequence textCastCall(const Sequence& inside, std::size_t as, const Node& type) {
    const bool national = type.isAnyWord({"NVARCHAR2", "NCHAR"});
    const bool padded = type.isAnyWord({"CHAR", "NCHAR"});
    if (as + 2 >= inside.size() || inside[as + 2].kind != Node::Kind::Group)
        throw Error(906, "missing left parenthesis (CAST AS " + type.upperName() + " takes a length)");
    const Sequence& size = inside[as + 2].children;
    const bool semantics = size.size() == 2 && size[1].isAnyWord({"CHAR", "BYTE"});
    if (size.empty() || size[0].kind != Node::Kind::Number || (size.size() != 1 && !semantics))
        throw Error(910, "specified length too long for its datatype (CAST AS " + type.upperName() + ")");
    const bool characters = national || (semantics && size[1].isWord("CHAR"));
    Sequence call(inside.begin(), inside.begin() + static_cast<std::ptrdiff_t>(as));
    call.push_back(Node::symbol(","));
    call.push_back(size[0]);
    call.push_back(Node::symbol(","));
    call.push_back(Node::string(characters ? "C" : "B"));
    call.push_back(Node::symbol(","));
    call.push_back(numberNode(padded ? "1" : "0"));
    return functionCall("orvan_cast_text", std::move(call));
}

Sequence castCall(const Node& arguments) {
    const Sequence& inside = arguments.children;
    std::size_t as = inside.size();
    for (std::size_t i = inside.size(); i-- > 1;) {
        if (inside[i].isWord("AS")) {
            as = i;
            break;
        }
    }
    const Sequence unchanged{Node::word("CAST"), arguments};
    if (as + 1 >= inside.size())
        return unchanged;
    const Node& type = inside[as + 1];
    Node precision = Node::word("NULL");
    Node scale = Node::word("NULL");
    if (type.isAnyWord({"INTEGER", "INT", "SMALLINT"})) {
        precision = numberNode("38");
        scale = numberNode("0");
    } else if (type.isAnyWord({"NUMBER", "NUMERIC", "DECIMAL", "DEC"})) {
        if (as + 2 < inside.size() && inside[as + 2].kind == Node::Kind::Group) {
            const auto sizes = split(inside[as + 2].children);
            if (sizes.empty() || sizes.size() > 2 || sizes[0].size() != 1 ||
                (sizes.size() == 2 && sizes[1].size() != 1))
                throw Error(1727, "numeric precision specifier is out of range (" + type.upperName() + ")");
            if (!sizes[0][0].isSymbol("*"))
                precision = sizes[0][0];
            scale = sizes.size() == 2 ? sizes[1][0] : numberNode("0");
        } else if (!type.isWord("NUMBER")) {
            scale = numberNode("0"); // DECIMAL and NUMERIC without sizes are whole numbers
        }
    } else if (type.isWord("DATE")) {
        return functionCall("orvan_cast_date",
                            Sequence(inside.begin(), inside.begin() + static_cast<std::ptrdiff_t>(as)));
    } else if (type.isAnyWord({"VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR", "NCHAR"})) {
        return textCastCall(inside, as, type);
    } else {
        return unchanged;
    }
    Sequence call(inside.begin(), inside.begin() + static_cast<std::ptrdiff_t>(as));
    call.push_back(Node::symbol(","));
    call.push_back(std::move(precision));
    call.push_back(Node::symbol(","));
    call.push_back(std::move(scale));
    return functionCall("orvan_cast_number", std::move(call));
}

// Oracle sorts NULL after every value in ascending order and before them in descending order;
// SQLite does the opposite. Every ORDER BY term without its own NULLS gets Oracle's rule.
void orderNullsAsOracle(Sequence& level) {
    for (std::size_t i = 0; i + 1 < level.size(); ++i) {
        if (!level[i].isWord("ORDER") || !level[i + 1].isWord("BY"))
            continue;
        std::size_t end = i + 2;
        while (end < level.size() &&
               !level[end].isAnyWord({"LIMIT", "OFFSET", "FETCH", "ROWS", "RANGE", "GROUPS", "FOR"}))
            ++end;
        const Sequence terms(level.begin() + static_cast<std::ptrdiff_t>(i + 2),
                             level.begin() + static_cast<std::ptrdiff_t>(end));
        std::vector<Sequence> ordered;
        for (auto term : split(terms)) {
            const bool explicitNulls =
                std::any_of(term.begin(), term.end(), [](const Node& node) { return node.isWord("NULLS"); });
            if (!explicitNulls && !term.empty()) {
                const bool descending = term.back().isWord("DESC");
                term.push_back(Node::word("NULLS"));
                term.push_back(Node::word(descending ? "FIRST" : "LAST"));
            }
            ordered.push_back(std::move(term));
        }
        const Sequence replacement = joined(ordered, Node::symbol(","));
        level.erase(level.begin() + static_cast<std::ptrdiff_t>(i + 2),
                    level.begin() + static_cast<std::ptrdiff_t>(end));
        level.insert(level.begin() + static_cast<std::ptrdiff_t>(i + 2), replacement.begin(),
                     replacement.end());
        i += 1 + replacement.size();
    }
}

// A literal that reads as a date or a number only through the session's NLS settings:
// '15/12/2026', '15/12/2026 10:30', '1234,5', '1.234,50'. Plain digits need no help (SQLite's column
// affinity compares them as numbers), and other texts are left alone so that an index still serves.
bool isNlsShaped(const Node& node) {
    if (node.kind != Node::Kind::String)
        return false;
    bool digit = false, marker = false;
    for (const char c : node.text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '/' || c == ',')
            marker = true;
        else if (c != ' ' && c != '.' && c != ':' && c != '-' && c != '+')
            return false;
    }
    return digit && marker;
}

bool readsOnce(const Sequence& sequence) {
    return std::none_of(sequence.begin(), sequence.end(), [](const Node& node) {
        return node.isAnyWord({"NEXTVAL", "SELECT"}) ||
               (node.kind == Node::Kind::Group && !readsOnce(node.children));
    });
}

// The operand [first, last] beside a comparison when it is a column or a call that can be read twice.
bool repeatableOperand(const Sequence& level, std::size_t first, std::size_t last) {
    if (first == last)
        return level[first].kind == Node::Kind::Name && !isReservedWord(level[first]);
    return level[first].kind == Node::Kind::Name && !isReservedWord(level[first]) &&
           level[last].kind == Node::Kind::Group && readsOnce(level[last].children);
}

Node nlsOperand(const Sequence& level, std::size_t first, std::size_t last, Node literal) {
    Sequence arguments(level.begin() + static_cast<std::ptrdiff_t>(first),
                       level.begin() + static_cast<std::ptrdiff_t>(last + 1));
    arguments.push_back(Node::symbol(","));
    arguments.push_back(std::move(literal));
    Sequence call = functionCall("orvan_nls_operand", std::move(arguments));
    return Node::group(std::move(call)); // one node, so that the level keeps its shape
}

// The first node of the operand that ends at `last`, taken as one node or a name and its group.
std::size_t callOrNodeStart(const Sequence& level, std::size_t last) {
    return level[last].kind == Node::Kind::Group && last > 0 ? last - 1 : last;
}

// The last node of the operand that starts at `first`, taken as one node or a name and its group.
std::size_t callOrNodeEnd(const Sequence& level, std::size_t first) {
    return first + 1 < level.size() && level[first + 1].kind == Node::Kind::Group ? first + 1 : first;
}

// The operand that ends at `last`: a name, or a name and its argument group. Sets `first`.
bool operandEndingAt(const Sequence& level, std::size_t last, std::size_t& first) {
    first = callOrNodeStart(level, last);
    return repeatableOperand(level, first, last);
}

bool operandStartingAt(const Sequence& level, std::size_t first, std::size_t& last) {
    last = callOrNodeEnd(level, first);
    return repeatableOperand(level, first, last);
}

// A date or number column compared with a text ("DATA" >= '15/12/2026', VALOR = '1234,5') compares
// with the text converted as the server converts it under the session's NLS settings.
void convertComparedTexts(Sequence& level) {
    for (std::size_t i = 1; i + 1 < level.size(); ++i) {
        std::size_t first = 0, last = 0;
        if (isComparison(level[i])) {
            if (isNlsShaped(level[i + 1]) && operandEndingAt(level, i - 1, first))
                level[i + 1] = nlsOperand(level, first, i - 1, level[i + 1]);
            else if (isNlsShaped(level[i - 1]) && operandStartingAt(level, i + 1, last))
                level[i - 1] = nlsOperand(level, i + 1, last, level[i - 1]);
        } else if (level[i].isWord("BETWEEN") && i + 3 < level.size() && level[i + 2].isWord("AND") &&
                   operandEndingAt(level, i - 1, first)) {
            for (const std::size_t bound : {i + 1, i + 3}) {
                if (isNlsShaped(level[bound]))
                    level[bound] = nlsOperand(level, first, i - 1, level[bound]);
            }
        }
    }
}

// The operand that ends at `last` when it is a literal or a call (not one over a window). Sets `first`.
StaticType typeOfOperandEndingAt(const Sequence& level, std::size_t last, std::size_t& first) {
    first = callOrNodeStart(level, last);
    return literalOrCallType(level, first, last);
}

StaticType typeOfOperandStartingAt(const Sequence& level, std::size_t first, std::size_t& last) {
    if (level[first].isSymbol("-") && first + 1 < level.size() &&
        level[first + 1].kind == Node::Kind::Number) {
        last = first + 1;
        return StaticType::Number;
    }
    last = callOrNodeEnd(level, first);
    if (last + 1 < level.size() && level[last + 1].isWord("OVER"))
        return StaticType::Unknown;
    return literalOrCallType(level, first, last);
}

// Nodes first..last become one: TO_NUMBER of them. Returns how many nodes fewer the sequence holds.
std::size_t toNumber(Sequence& level, std::size_t first, std::size_t last) {
    Sequence operand(std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(first)),
                     std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(last + 1)));
    level.erase(level.begin() + static_cast<std::ptrdiff_t>(first + 1),
                level.begin() + static_cast<std::ptrdiff_t>(last + 1));
    level[first] = Node::group(functionCall("to_number", std::move(operand)));
    return last - first;
}

// The items of an IN list (not a sub-query): their types, and the texts among them converted when the
// tested value is a number. Gives whether a number is among them.
bool convertInList(Sequence& items, bool numberTested) {
    if (!items.empty() && items[0].isAnyWord({"SELECT", "WITH"}))
        return false;
    bool numbers = false;
    for (std::size_t first = 0; first < items.size();) {
        std::size_t last = 0;
        const StaticType type = typeOfOperandStartingAt(items, first, last);
        const bool whole = last + 1 == items.size() || items[last + 1].isSymbol(",");
        if (whole && type == StaticType::Number)
            numbers = true;
        else if (whole && type == StaticType::Text && numberTested)
            last -= toNumber(items, first, last);
        while (last + 1 < items.size() && !items[last + 1].isSymbol(","))
            ++last;
        first = last + 2;
    }
    return numbers;
}

// A column tested against a list of number literals: SQLite compares with the column's own affinity
// in an IN list, whatever the items are, so the list becomes VALUES rows of CAST(... AS NUMERIC),
// a sub-query whose column gives the comparison its numeric affinity ('01' IN (1, 2) holds, as on
// the server). A NUMBER column keeps its index.
void castNumberList(Sequence& items) {
    if (items.empty() || items[0].isAnyWord({"SELECT", "WITH"}))
        return;
    auto pieces = split(items);
    for (const Sequence& piece : pieces) {
        if (piece.empty() || !isNumberLiteral(piece, 0, piece.size() - 1))
            return;
    }
    Sequence rows{Node::word("VALUES")};
    for (Sequence& piece : pieces) {
        if (rows.size() > 1)
            rows.push_back(Node::symbol(","));
        castToNumeric(piece, 0, piece.size() - 1);
        rows.push_back(Node::group(std::move(piece)));
    }
    items = std::move(rows);
}

// Oracle compares a text with a number as numbers, converting the text ('1' = 1 holds, '01' = 1 too,
// 'a' = 1 is ORA-01722); SQLite would compare them as different values. Where both sides' types are
// known without the schema (a literal, or a call of a function of one result type), the text side goes
// through TO_NUMBER: beside a comparison, in an IN list and between the bounds of BETWEEN.
// Run twice on a level: before its operators are folded into calls (a comparison inside a CASE moves
// with it into such a call, a level no pass reaches), where an operand beside an operator is part of a
// longer one and left alone; and after, where "'1' || '0' = 10" is one call beside the comparison.
void convertTextsComparedWithNumbers(Sequence& level, bool operatorsFolded) {
    // Whether the operands first..last are parts of longer ones; a sign before a number is its own.
    const auto extended = [&](std::size_t first, StaticType type, std::size_t last) {
        if (operatorsFolded)
            return false;
        if (last + 1 < level.size() && isOperatorSymbol(level[last + 1]))
            return true;
        if (first == 0 || !isOperatorSymbol(level[first - 1]))
            return false;
        const bool sign = (level[first - 1].isSymbol("-") || level[first - 1].isSymbol("+")) &&
                          (first == 1 || level[first - 2].kind == Node::Kind::Symbol ||
                           (isReservedWord(level[first - 2]) && !level[first - 2].isWord("END")));
        return !(sign && type == StaticType::Number);
    };
    for (std::size_t i = 1; i + 1 < level.size(); ++i) {
        const bool negated = level[i - 1].isWord("NOT") && i >= 2;
        const std::size_t leftLast = negated ? i - 2 : i - 1;
        std::size_t leftFirst = 0, rightLast = 0;
        if (isComparison(level[i])) {
            const StaticType left = typeOfOperandEndingAt(level, i - 1, leftFirst);
            const StaticType right = typeOfOperandStartingAt(level, i + 1, rightLast);
            if (extended(leftFirst, left, rightLast))
                continue;
            if (left == StaticType::Number && right == StaticType::Text)
                toNumber(level, i + 1, rightLast);
            else if (left == StaticType::Text && right == StaticType::Number)
                i -= toNumber(level, leftFirst, i - 1);
            else if (!operatorsFolded && isBareColumn(level, leftFirst, i - 1) &&
                     isNumberLiteral(level, i + 1, rightLast))
                castToNumeric(level, i + 1, rightLast);
            else if (!operatorsFolded && isNumberLiteral(level, leftFirst, i - 1) &&
                     isBareColumn(level, i + 1, rightLast))
                i -= castToNumeric(level, leftFirst, i - 1);
        } else if (level[i].isWord("IN") && level[i + 1].kind == Node::Kind::Group) {
            const StaticType left = typeOfOperandEndingAt(level, leftLast, leftFirst);
            if (extended(leftFirst, left, i + 1))
                continue;
            if (convertInList(level[i + 1].children, left == StaticType::Number) && left == StaticType::Text)
                i -= toNumber(level, leftFirst, leftLast);
            else if (!operatorsFolded && isBareColumn(level, leftFirst, leftLast))
                castNumberList(level[i + 1].children);
        } else if (level[i].isWord("BETWEEN")) {
            const StaticType left = typeOfOperandEndingAt(level, leftLast, leftFirst);
            std::size_t lowLast = 0, highLast = 0;
            const StaticType low = typeOfOperandStartingAt(level, i + 1, lowLast);
            if (lowLast + 2 >= level.size() || !level[lowLast + 1].isWord("AND"))
                continue;
            const StaticType high = typeOfOperandStartingAt(level, lowLast + 2, highLast);
            if (extended(leftFirst, left, highLast))
                continue;
            if (left == StaticType::Number) {
                if (high == StaticType::Text)
                    toNumber(level, lowLast + 2, highLast);
                if (low == StaticType::Text)
                    toNumber(level, i + 1, lowLast);
            } else if (left == StaticType::Text &&
                       (low == StaticType::Number || high == StaticType::Number)) {
                if (high == StaticType::Text)
                    toNumber(level, lowLast + 2, highLast);
                if (low == StaticType::Text)
                    toNumber(level, i + 1, lowLast);
                i -= toNumber(level, leftFirst, leftLast);
            } else if (!operatorsFolded && isBareColumn(level, leftFirst, leftLast)) {
                if (isNumberLiteral(level, lowLast + 2, highLast))
                    castToNumeric(level, lowLast + 2, highLast);
                if (isNumberLiteral(level, i + 1, lowLast))
                    castToNumeric(level, i + 1, lowLast);
            }
        }
    }
}

// Oracle matches a date with LIKE as the text NLS_DATE_FORMAT makes of it: the left operand of
// [NOT] LIKE goes through orvan_like_operand, which leaves any other value as it is.
void matchDatesAsText(Sequence& level) {
    for (std::size_t i = 1; i < level.size(); ++i) {
        if (!level[i].isWord("LIKE"))
            continue;
        const std::size_t last = level[i - 1].isWord("NOT") ? i - 2 : i - 1;
        if (last >= level.size() || (isReservedWord(level[last]) && !level[last].isWord("END")))
            continue; // NULL LIKE ..., or nothing before it: SQLite gives the answer or the error
        const std::size_t first = primaryStart(level, last);
        Sequence operand(std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(first)),
                         std::make_move_iterator(level.begin() + static_cast<std::ptrdiff_t>(last + 1)));
        level.erase(level.begin() + static_cast<std::ptrdiff_t>(first + 1),
                    level.begin() + static_cast<std::ptrdiff_t>(last + 1));
        level[first] = Node::group(functionCall("orvan_like_operand", std::move(operand)));
        i = first + (i - last);
    }
}

// Rewrites the name at `i`; returns the number of nodes that replaced it (and its argument group).
std::size_t rewriteName(Sequence& level, std::size_t i, const StatementContext& context) {
    const Node& node = level[i];
    if (i + 1 < level.size() && level[i + 1].kind == Node::Kind::OuterJoinMark)
        return 1; // a column marked (+), for the outer-join rewriting
    const bool called = i + 1 < level.size() && level[i + 1].kind == Node::Kind::Group;
    const std::size_t size = node.parts.size();
    Sequence replacement;
    std::size_t replaced = 1;

    if (called) {
        replaced = 2;
        if (node.isWord("DECODE"))
            replacement = decodeAsCase(level[i + 1]);
        else if (node.isWord("EXTRACT"))
            replacement = extractCall(level[i + 1]);
        else if (node.isWord("TRIM") && trimCall(level[i + 1], replacement))
            replaced = 2;
        else if (node.isWord("LISTAGG"))
            replaced = listaggCall(level, i, replacement);
        else if (node.isWord("CAST"))
            replacement = castCall(level[i + 1]);
        else if (node.isWord("NVL"))
            replacement = {Node::word("coalesce"), level[i + 1]};
        else if (size >= 2)
            replacement = {Node::word(physicalName(node.parts, size)), level[i + 1]};
        else
            return 1;
    } else if (size >= 2 && !node.parts.back().quoted &&
               (node.upperPart(size - 1) == "NEXTVAL" || node.upperPart(size - 1) == "CURRVAL")) {
        std::string sequenceName;
        for (std::size_t p = 0; p + 1 < size; ++p) {
            if (p)
                sequenceName += '.';
            sequenceName += node.upperPart(p);
        }
        replacement = functionCall(node.upperPart(size - 1) == "NEXTVAL" ? "nextval" : "currval",
                                   {Node::string(sequenceName)});
    } else if (node.isAnyWord(
                   {"SYSDATE", "SYSTIMESTAMP", "CURRENT_DATE", "LOCALTIMESTAMP", "CURRENT_TIMESTAMP"})) {
        replacement = functionCall("sysdate");
    } else if (node.isWord("USER")) {
        replacement = functionCall("user");
    } else if (size == 3 && node.parts.back().text != "*") {
        const std::string table = node.upperPart(0) + "." + node.upperPart(1);
        if (context.qualifiedTables.count(table))
            replacement = {Node::name({node.parts[1], node.parts[2]})};
        else
            replacement = functionCall(physicalName(node.parts, 3)); // PACKAGE.FUNCTION without ()
    } else if (size == 2 && node.parts.back().text != "*" && !context.qualifiers.count(node.upperPart(0))) {
        replacement = functionCall(physicalName(node.parts, 2)); // SCHEMA.FUNCTION without ()
    } else if (size > 3) {
        unsupported("the name " + node.upperName());
    } else {
        return 1;
    }
    if (replacement.size() == replaced) { // NVL(...), SCHEMA.FUNC(...): no shifting of a long level
        std::move(replacement.begin(), replacement.end(), level.begin() + static_cast<std::ptrdiff_t>(i));
        return replaced;
    }
    level.erase(level.begin() + static_cast<std::ptrdiff_t>(i),
                level.begin() + static_cast<std::ptrdiff_t>(i + replaced));
    level.insert(level.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(replacement.begin()),
                 std::make_move_iterator(replacement.end()));
    return replacement.size();
}

} // namespace

StatementContext collectContext(const Sequence& statement) {
    StatementContext context;
    collectLevel(statement, context);
    return context;
}

void rewriteExpressions(Sequence& level, const StatementContext& context) {
    for (std::size_t i = 0; i < level.size();) {
        rejectUnsupported(level, i);
        Node& node = level[i];
        if (node.isWord("UNIQUE") && i > 0 && level[i - 1].isWord("SELECT")) {
            node = Node::word("DISTINCT");
            ++i;
        } else if (node.isWord("DATE") && i + 1 < level.size() && level[i + 1].kind == Node::Kind::String) {
            // DATE 'YYYY-MM-DD' is midnight of that day, in the stored form of dates.
            level[i + 1].text += " 00:00:00";
            level.erase(level.begin() + static_cast<std::ptrdiff_t>(i));
            ++i;
        } else if (const std::size_t replaced = rewriteDatetimeLiteral(level, i)) {
            i += replaced;
        } else if (node.kind == Node::Kind::String && node.text.empty()) {
            node = Node::word("NULL"); // Oracle has no empty string
            ++i;
        } else if (node.kind == Node::Kind::Name) {
            i += rewriteName(level, i, context);
        } else {
            ++i;
        }
    }
    orderNullsAsOracle(level);
    padComparedTextLiterals(level);
    convertTextsComparedWithNumbers(level, false);
    rewriteOperators(level);
    matchDatesAsText(level);
    convertComparedTexts(level);
    convertTextsComparedWithNumbers(level, true);
}

} // namespace engine::dialect
