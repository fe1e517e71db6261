#include "dialect/rewrite/OperatorRewriter.h"

#include "engine/Error.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace engine::dialect {

namespace {
using Offset = std::ptrdiff_t;

bool isSign(const Node& node) {
    return node.isSymbol("-") || node.isSymbol("+");
}

bool isMultiplicative(const Node& node) {
    return node.isSymbol("*") || node.isSymbol("/");
}

// The node before `at` ends an operand, so a sign at `at` is binary.
bool followsOperand(const Sequence& level, std::size_t at) {
    if (at == 0)
        return false;
    const Node& before = level[at - 1];
    if (before.isAnyWord({"END", "NULL"}))
        return true;
    return before.kind != Node::Kind::Symbol && !(before.kind == Node::Kind::Name && isReservedWord(before));
}

// A unary sign belongs to the operand it stands before: "-a || b" concatenates -a.
std::size_t withSign(const Sequence& level, std::size_t start) {
    if (start == 0 || !isSign(level[start - 1]) || followsOperand(level, start - 1))
        return start;
    return start - 1;
}

} // namespace

std::size_t primaryStart(const Sequence& level, std::size_t last) {
    const Node& node = level[last];
    if (node.isWord("END")) {
        int depth = 0;
        for (std::size_t i = last + 1; i-- > 0;) {
            if (level[i].isWord("END"))
                ++depth;
            else if (level[i].isWord("CASE") && --depth == 0)
                return withSign(level, i);
        }
        throw Error(905, "missing keyword (CASE without END)");
    }
    std::size_t start = last;
    if (node.kind == Node::Kind::Group) {
        if (start >= 2 && level[start - 1].isWord("OVER") && level[start - 2].kind == Node::Kind::Group)
            start -= 2;
        if (start >= 1 && level[start - 1].kind == Node::Kind::Name && !isReservedWord(level[start - 1]))
            --start;
    }
    return withSign(level, start);
}

namespace {
// The last node of the primary that starts at `first`.
std::size_t primaryEnd(const Sequence& level, std::size_t first) {
    while (first < level.size() && isSign(level[first]))
        ++first; // - - 1: a chain of signs, however long, belongs to the primary after it
    if (first >= level.size())
        throw Error(936, "missing expression");
    const Node& node = level[first];
    if (node.isWord("CASE")) {
        int depth = 0;
        for (std::size_t i = first; i < level.size(); ++i) {
            if (level[i].isWord("CASE"))
                ++depth;
            else if (level[i].isWord("END") && --depth == 0)
                return i;
        }
        throw Error(905, "missing keyword (CASE without END)");
    }
    std::size_t end = first;
    if (node.kind == Node::Kind::Name && end + 1 < level.size() && level[end + 1].kind == Node::Kind::Group)
        ++end;
    if (end + 2 < level.size() && level[end + 1].isWord("OVER") && level[end + 2].kind == Node::Kind::Group)
        end += 2;
    return end;
}

// Terms are primaries joined by * and /, which bind tighter than +, - and ||.
std::size_t termStart(const Sequence& level, std::size_t last) {
    std::size_t start = primaryStart(level, last);
    while (start >= 2 && isMultiplicative(level[start - 1]))
        start = primaryStart(level, start - 2);
    return start;
}

std::size_t termEnd(const Sequence& level, std::size_t first) {
    std::size_t end = primaryEnd(level, first);
    while (end + 2 < level.size() && isMultiplicative(level[end + 1]))
        end = primaryEnd(level, end + 2);
    return end;
}

void moveRange(Sequence& from, std::size_t first, std::size_t last, Sequence& to) {
    std::move(from.begin() + static_cast<Offset>(first), from.begin() + static_cast<Offset>(last + 1),
              std::back_inserter(to));
}

// The call a chain of operators becomes. SQLite takes at most 127 arguments in a call, so a longer
// chain is cut into parts of 127 arguments, orvan_chain_part(...) each, and parts into parts again
// when there are more than 127 of them: the call that folds the chain gets every operand, in order,
// through its parts. A million operands nest four calls deep, so neither SQLite's parser nor any walk
// of the tree meets a depth that grows with the chain. Operands are moved, never copied.
class ChainCall {
public:
    ChainCall(const char* function, bool passesOperators)
        : m_function(function)
        , m_passesOperators(passesOperators) {}

    // The first operand: nodes first..last of `level`.
    void start(Sequence& level, std::size_t first, std::size_t last) { addArgument(level, first, last); }

    void add(const std::string& operation, Sequence& level, std::size_t first, std::size_t last) {
        if (m_passesOperators)
            m_arguments.push_back({Node::string(operation)});
        addArgument(level, first, last);
    }

    Sequence finish() {
        while (m_arguments.size() > maxArguments) {
            std::vector<Sequence> parts;
            parts.reserve(m_arguments.size() / maxArguments + 1);
            for (std::size_t at = 0; at < m_arguments.size(); at += maxArguments)
                parts.push_back(
                    call("orvan_chain_part", at, std::min(m_arguments.size(), at + maxArguments)));
            m_arguments = std::move(parts);
        }
        Sequence whole = call(m_function, 0, m_arguments.size());
        m_arguments.clear();
        return whole;
    }

private:
    static constexpr std::size_t maxArguments = 127;

    void addArgument(Sequence& level, std::size_t first, std::size_t last) {
        m_arguments.emplace_back();
        moveRange(level, first, last, m_arguments.back());
    }

    // function(arguments[first], ..., arguments[end - 1])
    Sequence call(const char* function, std::size_t first, std::size_t end) {
        Sequence inside;
        for (std::size_t i = first; i < end; ++i) {
            if (i > first)
                inside.push_back(Node::symbol(","));
            std::move(m_arguments[i].begin(), m_arguments[i].end(), std::back_inserter(inside));
        }
        Sequence out;
        out.push_back(Node::word(function));
        out.push_back(Node::group(std::move(inside)));
        return out;
    }

    const char* m_function;
    bool m_passesOperators;
    std::vector<Sequence> m_arguments;
};

// "*" and "/" bind tighter than "+", "-" and "||", which share one level, as in Oracle.
enum class Chain { Multiplicative, Additive };

bool isChainOperator(Chain chain, const Node& node) {
    return chain == Chain::Multiplicative ? isMultiplicative(node) : isSign(node) || node.isSymbol("||");
}

// The call a run of "+", "-" and "||" from `at` becomes: orvan_arithmetic for "+" and "-" alone,
// concat for "||" alone, and orvan_mixed_chain, which folds both kinds from left to right, for a mix
// ("1 || 5 + 5" is "(1 || 5) + 5" in Oracle). Reads the run's operators without moving anything.
ChainCall additiveCall(const Sequence& level, std::size_t at) {
    bool sums = false, concatenations = false;
    for (; at < level.size() && isChainOperator(Chain::Additive, level[at]); at = termEnd(level, at + 1) + 1)
        (level[at].isSymbol("||") ? concatenations : sums) = true;
    if (!concatenations)
        return ChainCall("orvan_arithmetic", true);
    return sums ? ChainCall("orvan_mixed_chain", true) : ChainCall("concat", false);
}

// One pass over the level, left to right: each run of binary operators of one level becomes one
// chain call, the operands moved into it. Linear in the level's size however long the run.
//  - "*" and "/" (primaries as operands): decimal results, a zero divisor refused;
//  - "+" and "-" (terms as operands): the values decide at run time whether they count days, since
//    the adapter does not know which columns hold dates;
//  - "||": NULL operands add nothing.
void rewriteChains(Sequence& level, Chain chain) {
    if (std::none_of(level.begin(), level.end(),
                     [&](const Node& node) { return isChainOperator(chain, node); }))
        return; // nothing to fold: the level is left where it is
    const bool primaries = chain == Chain::Multiplicative;
    Sequence out;
    out.reserve(level.size());
    std::size_t i = 0;
    while (i < level.size()) {
        if (!isChainOperator(chain, level[i])) {
            out.push_back(std::move(level[i++]));
            continue;
        }
        const bool concatenation = level[i].isSymbol("||");
        if (concatenation ? out.empty() : !followsOperand(out, out.size())) {
            if (concatenation)
                throw Error(936, "missing expression before ||");
            out.push_back(std::move(level[i++])); // a sign, or the * of SELECT * and COUNT(*)
            continue;
        }
        const std::size_t leftStart =
            primaries ? primaryStart(out, out.size() - 1) : termStart(out, out.size() - 1);
        ChainCall call = primaries ? ChainCall("orvan_arithmetic", true) : additiveCall(level, i);
        call.start(out, leftStart, out.size() - 1);
        out.resize(leftStart);
        while (i < level.size() && isChainOperator(chain, level[i])) {
            const std::size_t last = primaries ? primaryEnd(level, i + 1) : termEnd(level, i + 1);
            call.add(level[i].text, level, i + 1, last);
            i = last + 1;
        }
        Sequence replacement = call.finish();
        std::move(replacement.begin(), replacement.end(), std::back_inserter(out));
    }
    level = std::move(out);
}
} // namespace

// Whether SQLite keeps every digit of a number literal: as an INTEGER (a whole number of up to 18
// digits) or as a REAL (up to fifteen significant digits, which a double gives back unchanged).
bool sqliteKeepsDigits(const std::string& literal) {
    const std::string_view text(literal);
    const auto exponentAt = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponentAt);
    const auto point = mantissa.find('.');
    std::string_view integerPart = mantissa.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    integerPart.remove_prefix(std::min(integerPart.find_first_not_of('0'), integerPart.size()));
    if (exponentAt == std::string_view::npos && fraction.find_first_not_of('0') == std::string_view::npos)
        return integerPart.size() <= 18;
    std::string digits = std::string(integerPart) + std::string(fraction);
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    const auto last = digits.find_last_not_of('0');
    return last == std::string::npos || last + 1 <= 15;
}

// SQLite reads a literal that int64 cannot hold as a double: 123456789012345678901 would lose its
// units before any arithmetic ran. Such a literal becomes the engine's number of exactly its digits.
void keepLiteralDigits(Sequence& level) {
    for (Node& node : level) {
        if (node.kind != Node::Kind::Number)
            continue;
        if (sqliteKeepsDigits(node.text))
            continue;
        Sequence call{Node::word("orvan_number"), Node::group({Node::string(node.text)})};
        node = Node::group(std::move(call));
    }
}

void rewriteOperators(Sequence& level) {
    keepLiteralDigits(level);
    rewriteChains(level, Chain::Multiplicative);
    rewriteChains(level, Chain::Additive);
}

} // namespace engine::dialect
