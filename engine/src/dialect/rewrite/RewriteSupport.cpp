/*
 * Shared helpers with which rewriters inspect and edit SQL held as node trees. Template text is
 * tokenized into a tree, its placeholder words are then swapped for nodes taken from the
 * statement, and ORDER BY lists are cut into keys with a direction code. The functions keep no
 * state between calls, and errors leave as exceptions.
 */
#include "dialect/rewrite/RewriteSupport.h"

#include "dialect/parse/SelectBlock.h"

#include "engine/Error.h"

#include <algorithm>

namespace engine::dialect {

void refuseConstruct(const std::string& construct) {
    throw Error(Error::UnsupportedSyntax,
                "invalid SQL statement: " + construct + " is not supported by the Oracle adapter");
}

bool isComparison(const Node& node) {
    return node.kind == Node::Kind::Symbol &&
           (node.text == "=" || node.text == "<>" || node.text == "!=" || node.text == "^=" ||
            node.text == "<" || node.text == ">" || node.text == "<=" || node.text == ">=");
}

bool isOperatorSymbol(const Node& node) {
    return node.isSymbol("||") || node.isSymbol("+") || node.isSymbol("-") || node.isSymbol("*") ||
           node.isSymbol("/");
}

Sequence parsedFragment(std::string_view sql) {
    return buildTree(tokenize(sql));
}

void substitute(Sequence& sequence, std::string_view placeholder, const Node& replacement) {
    for (Node& node : sequence) {
        // A node just replaced is not searched again, so a replacement that holds the placeholder
        // cannot recurse. A later call does search inside it.
        if (node.isWord(placeholder))
            node = replacement;
        else if (node.kind == Node::Kind::Group)
            substitute(node.children, placeholder, replacement);
    }
}

bool mentionsWord(const Sequence& sequence, std::string_view word) {
    return std::any_of(sequence.begin(), sequence.end(), [&](const Node& node) {
        return node.isWord(word) || (node.kind == Node::Kind::Group && mentionsWord(node.children, word));
    });
}

std::size_t findWordPair(const Sequence& sequence, std::string_view first, std::string_view second,
                         std::size_t from) {
    // Adding to i instead of subtracting from size() keeps an empty sequence from wrapping the
    // unsigned bound.
    for (std::size_t i = from; i + 1 < sequence.size(); ++i) {
        if (sequence[i].isWord(first) && sequence[i + 1].isWord(second))
            return i;
    }
    return absent;
}

std::vector<SortTerm> sortTerms(const Sequence& terms, const std::string& clause) {
    std::vector<SortTerm> sorted;
    for (Sequence key : split(terms)) {
        bool descending = false;
        char nulls = 0; // 'F' or 'L'; built as characters, which GCC 12's string checks do not misread
        // Suffixes come off from the end, so NULLS must go before ASC or DESC becomes the last
        // word: "a DESC NULLS LAST" leaves key a with code DL, "a DESC" gives DF and plain "a"
        // gives AL.
        if (key.size() >= 2 && key[key.size() - 2].isWord("NULLS")) {
            nulls = key.back().isWord("FIRST") ? 'F' : 'L';
            key.resize(key.size() - 2);
        }
        if (!key.empty() && key.back().isAnyWord({"ASC", "DESC"})) {
            descending = key.back().isWord("DESC");
            key.pop_back();
        }
        if (key.empty())
            throw Error(936, "missing expression (" + clause + ")");
        if (nulls == 0)
            nulls = descending ? 'F' : 'L';
        sorted.push_back({std::move(key), std::string{descending ? 'D' : 'A', nulls}});
    }
    return sorted;
}

} // namespace engine::dialect
