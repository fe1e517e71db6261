#include "OperatorRewriter.h"

#include "engine/Error.h"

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
    if (before.isWord("END"))
        return true;
    return before.kind != Node::Kind::Symbol && !(before.kind == Node::Kind::Name && isReservedWord(before));
}

// A unary sign belongs to the operand it stands before: "-a || b" concatenates -a.
std::size_t withSign(const Sequence& level, std::size_t start) {
    if (start == 0 || !isSign(level[start - 1]) || followsOperand(level, start - 1))
        return start;
    return start - 1;
}

// The first node of the primary that ends at `last`: a literal, a name, a call (with OVER (...)),
// a group, or CASE ... END.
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

// The last node of the primary that starts at `first`.
std::size_t primaryEnd(const Sequence& level, std::size_t first) {
    if (first >= level.size())
        throw Error(936, "missing expression");
    const Node& node = level[first];
    if (isSign(node))
        return primaryEnd(level, first + 1);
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

Sequence slice(const Sequence& level, std::size_t first, std::size_t last) {
    return Sequence(level.begin() + static_cast<Offset>(first),
                    level.begin() + static_cast<Offset>(last + 1));
}

Sequence call(const char* function, const std::vector<Sequence>& arguments) {
    return {Node::word(function), Node::group(joined(arguments, Node::symbol(",")))};
}

// Replaces nodes first..last with `replacement`; gives the index of its last node.
std::size_t replace(Sequence& level, std::size_t first, std::size_t last, const Sequence& replacement) {
    level.erase(level.begin() + static_cast<Offset>(first), level.begin() + static_cast<Offset>(last + 1));
    level.insert(level.begin() + static_cast<Offset>(first), replacement.begin(), replacement.end());
    return first + replacement.size() - 1;
}

// date + days, date - days and date - date: the adapter does not know which columns hold dates,
// so the values decide at run time.
void rewriteDateArithmetic(Sequence& level) {
    for (std::size_t i = 1; i + 1 < level.size(); ++i) {
        if (!isSign(level[i]) || !followsOperand(level, i))
            continue;
        const std::size_t first = termStart(level, i - 1);
        const std::size_t last = termEnd(level, i + 1);
        const Sequence left = slice(level, first, i - 1);
        const Sequence right = slice(level, i + 1, last);
        i = replace(level, first, last,
                    call("orvan_arithmetic", {left, {Node::string(level[i].text)}, right}));
    }
}

// "*" and "/" from left to right: each earlier one is a call by now, so the left operand is one
// primary. "/" divides as decimals do and refuses a zero divisor; both give decimal results.
void rewriteMultiplication(Sequence& level) {
    for (std::size_t i = 0; i < level.size(); ++i) {
        if (!isMultiplicative(level[i]) || !followsOperand(level, i))
            continue; // the * of SELECT * and COUNT(*)
        const std::size_t first = primaryStart(level, i - 1);
        const std::size_t last = primaryEnd(level, i + 1);
        const Sequence left = slice(level, first, i - 1);
        const Sequence right = slice(level, i + 1, last);
        const char* function = level[i].isSymbol("/") ? "orvan_divide" : "orvan_multiply";
        i = replace(level, first, last, call(function, {left, right}));
    }
}

void rewriteConcatenation(Sequence& level) {
    for (std::size_t i = 0; i < level.size(); ++i) {
        if (!level[i].isSymbol("||"))
            continue;
        if (i == 0)
            throw Error(936, "missing expression before ||");
        const std::size_t first = termStart(level, i - 1);
        std::vector<Sequence> operands{slice(level, first, i - 1)};
        std::size_t last = i - 1;
        while (last + 1 < level.size() && level[last + 1].isSymbol("||")) {
            const std::size_t end = termEnd(level, last + 2);
            operands.push_back(slice(level, last + 2, end));
            last = end;
        }
        i = replace(level, first, last, call("concat", operands));
    }
}
} // namespace

void rewriteOperators(Sequence& level) {
    rewriteMultiplication(level);
    rewriteDateArithmetic(level);
    rewriteConcatenation(level);
}

} // namespace engine::dialect
