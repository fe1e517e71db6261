/*
 * Finds each window that follows OVER, at any depth, and wraps its ORDER BY key in orvan_range_key
 * when a RANGE bound has an offset. rewriteWindowFrames walks the tree, and rewriteWindow edits
 * one window in place after hasOffsetBound has shown the need.
 */
#include "dialect/rewrite/WindowFrameRewriter.h"

#include "dialect/parse/SelectBlock.h"
#include "dialect/rewrite/RewriteSupport.h"

#include "engine/Error.h"

#include <algorithm>

namespace engine::dialect {

namespace {
using Offset = std::ptrdiff_t;

// Whether a RANGE frame bound counts from the current row by an amount (not UNBOUNDED or CURRENT).
bool hasOffsetBound(const Sequence& window, std::size_t range) {
    for (std::size_t i = range + 1; i < window.size(); ++i) {
        if (!window[i].isAnyWord({"PRECEDING", "FOLLOWING"}))
            continue;
        // In RANGE BETWEEN 7 PRECEDING AND CURRENT ROW the word before PRECEDING is 7, so the
        // bound has an offset; UNBOUNDED PRECEDING has none.
        if (!window[i - 1].isWord("UNBOUNDED"))
            return true;
    }
    return false;
}

void rewriteWindow(Sequence& window) {
    const auto range =
        std::find_if(window.begin(), window.end(), [](const Node& node) { return node.isWord("RANGE"); });
    if (range == window.end() || !hasOffsetBound(window, static_cast<std::size_t>(range - window.begin())))
        return;
    const std::size_t orderBy = findWordPair(window, "ORDER", "BY");
    const std::size_t end = static_cast<std::size_t>(range - window.begin());
    if (orderBy == absent || orderBy > end)
        throw Error(30485, "missing ORDER BY expression in the window specification (RANGE with an offset)");
    // The key runs from behind ORDER BY to RANGE. It is copied because its nodes are erased from
    // the window below.
    Sequence key(window.begin() + static_cast<Offset>(orderBy + 2),
                 window.begin() + static_cast<Offset>(end));
    if (split(key).size() > 1)
        throw Error(30486,
                    "invalid window aggregation group in the window specification (RANGE with an offset "
                    "orders by one key)");
    std::size_t keyEnd = key.size();
    // Sort words must stay outside the call: D DESC NULLS LAST has keyEnd 1 and becomes
    // orvan_range_key(D) DESC NULLS LAST.
    while (keyEnd > 0 && key[keyEnd - 1].isAnyWord({"ASC", "DESC", "NULLS", "FIRST", "LAST"}))
        --keyEnd;
    Sequence wrapped{Node::word("orvan_range_key"),
                     Node::group(Sequence(key.begin(), key.begin() + static_cast<Offset>(keyEnd)))};
    wrapped.insert(wrapped.end(), key.begin() + static_cast<Offset>(keyEnd), key.end());
    window.erase(window.begin() + static_cast<Offset>(orderBy + 2),
                 window.begin() + static_cast<Offset>(end));
    window.insert(window.begin() + static_cast<Offset>(orderBy + 2), wrapped.begin(), wrapped.end());
}
} // namespace

void rewriteWindowFrames(Sequence& statement) {
    for (std::size_t i = 0; i < statement.size(); ++i) {
        Node& node = statement[i];
        if (node.kind != Node::Kind::Group)
            continue;
        // Inner groups come first, so windows in nested sub-queries are done too.
        rewriteWindowFrames(node.children);
        if (i > 0 && statement[i - 1].isWord("OVER"))
            rewriteWindow(node.children);
    }
}

} // namespace engine::dialect
