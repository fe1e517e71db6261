#include "dialect/rewrite/BlankPaddedComparison.h"

#include "dialect/rewrite/RewriteSupport.h"

#include <algorithm>
#include <vector>

namespace engine::dialect {

namespace {
using Offset = std::ptrdiff_t;

bool isTextLiteral(const Node& node) {
    return node.kind == Node::Kind::String && !node.text.empty(); // '' is NULL, of no type
}

// The literals joined by || from `first` (at least one), as one literal at `first`; false, leaving
// the level as it is, when no literal starts there or the literals are part of a longer expression.
bool joinLiteralsFrom(Sequence& level, std::size_t first) {
    if (first >= level.size() || !isTextLiteral(level[first]))
        return false;
    if (first > 0 && isOperatorSymbol(level[first - 1]))
        return false;
    std::size_t last = first;
    while (last + 2 < level.size() && level[last + 1].isSymbol("||") && isTextLiteral(level[last + 2]))
        last += 2;
    if (last + 1 < level.size() && isOperatorSymbol(level[last + 1]))
        return false;
    for (std::size_t at = first + 2; at <= last; at += 2)
        level[first].text += level[at].text;
    level.erase(level.begin() + static_cast<Offset>(first + 1),
                level.begin() + static_cast<Offset>(last + 1));
    return true;
}

// The first node of the literals joined by || that end at `last`.
std::size_t literalsStart(const Sequence& level, std::size_t last) {
    std::size_t first = last;
    while (first >= 2 && level[first - 1].isSymbol("||") && isTextLiteral(level[first - 2]))
        first -= 2;
    return first;
}

void padToOneLength(const std::vector<Node*>& literals) {
    std::size_t length = 0;
    for (const Node* literal : literals)
        length = std::max(length, literal->text.size());
    for (Node* literal : literals)
        literal->text.append(length - literal->text.size(), ' ');
}

constexpr std::size_t absent = static_cast<std::size_t>(-1);

// The literals that end at `last` (before a comparison, IN or BETWEEN at `i`, which moves with them)
// joined into one. Returns its index, or `absent`.
std::size_t leftLiteral(Sequence& level, std::size_t& i, std::size_t last) {
    if (!isTextLiteral(level[last]))
        return absent;
    const std::size_t first = literalsStart(level, last);
    if (!joinLiteralsFrom(level, first))
        return absent;
    i -= last - first;
    return first;
}

// An IN list whose every item is literals joined by ||, each joined into one.
bool joinListedLiterals(Sequence& items) {
    if (items.empty() || items[0].isAnyWord({"SELECT", "WITH"}))
        return false;
    std::vector<Sequence> pieces = split(items);
    for (Sequence& piece : pieces) {
        if (!joinLiteralsFrom(piece, 0) || piece.size() != 1)
            return false;
    }
    items = joined(pieces, Node::symbol(","));
    return true;
}
} // namespace

void padComparedTextLiterals(Sequence& level) {
    for (std::size_t i = 1; i + 1 < level.size(); ++i) {
        if (isComparison(level[i])) {
            if (!isTextLiteral(level[i - 1]) || !joinLiteralsFrom(level, i + 1))
                continue;
            const std::size_t left = leftLiteral(level, i, i - 1);
            if (left == absent)
                continue;
            padToOneLength({&level[left], &level[i + 1]});
        } else if (level[i].isWord("IN") && level[i + 1].kind == Node::Kind::Group) {
            const std::size_t last = level[i - 1].isWord("NOT") ? i - 2 : i - 1;
            if (last >= level.size() || !isTextLiteral(level[last]))
                continue;
            Sequence items = level[i + 1].children;
            if (!joinListedLiterals(items))
                continue;
            const std::size_t left = leftLiteral(level, i, last);
            if (left == absent)
                continue;
            level[i + 1].children = std::move(items);
            std::vector<Node*> literals{&level[left]};
            for (Node& item : level[i + 1].children) {
                if (item.kind == Node::Kind::String)
                    literals.push_back(&item);
            }
            padToOneLength(literals);
        } else if (level[i].isWord("BETWEEN") && isTextLiteral(level[i - 1])) {
            if (!joinLiteralsFrom(level, i + 1) || i + 3 >= level.size() || !level[i + 2].isWord("AND") ||
                !joinLiteralsFrom(level, i + 3))
                continue;
            const std::size_t left = leftLiteral(level, i, i - 1);
            if (left == absent)
                continue;
            padToOneLength({&level[left], &level[i + 1], &level[i + 3]});
        }
    }
}

} // namespace engine::dialect
