/*
 * Turns TIMESTAMP and INTERVAL literals into calls of orvan_timestamp and orvan_interval, and
 * refuses statements where such a value stands in a place it cannot be adapted to.
 * rewriteDatetimeLiteral works on one literal at a time; rejectStrayDatetimeValues walks a whole
 * statement and recognises values by the names of their calls. The walk therefore has to come
 * after literals and date arithmetic have become calls. Three functions call each other during the
 * walk: check for ordinary places, checkArithmetic for the operands of a chain, and
 * checkTimestampOperand for places that accept a timestamp.
 */
#include "dialect/rewrite/IntervalRewriter.h"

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

bool isIntervalField(const Node& node) {
    return node.isAnyWord({"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"});
}

// A field and its optional (precision) at `at`; moves past them.
std::string readField(const Sequence& level, std::size_t& at, std::string& precision) {
    // Without parentheses after the field, precision keeps the caller's value, which is how the
    // default of 2 survives. Empty parentheses or a first node that is no number are ORA-30088.
    if (at >= level.size() || !isIntervalField(level[at]))
        throw Error(30089, "missing or invalid <datetime field> (INTERVAL)");
    const std::string field = level[at++].upperName();
    if (at < level.size() && level[at].kind == Node::Kind::Group) {
        const Sequence& inside = level[at++].children;
        if (inside.empty() || inside[0].kind != Node::Kind::Number)
            throw Error(30088, "datetime/interval precision is out of range");
        precision = inside[0].text;
    }
    return field;
}

// The piece must be exactly a name and its parentheses; a call with anything after it does not
// match.
bool isCall(const Sequence& piece, std::initializer_list<std::string_view> names) {
    return piece.size() == 2 && piece[0].isAnyWord(names) && piece[1].kind == Node::Kind::Group;
}

bool isIntervalCall(const Sequence& piece) {
    return isCall(piece, {"ORVAN_INTERVAL", "NUMTODSINTERVAL", "NUMTOYMINTERVAL"});
}

bool isTimestampCall(const Sequence& piece) {
    return isCall(piece, {"ORVAN_TIMESTAMP", "TO_TIMESTAMP"});
}

// The call at [i, i + 1] is an operand of a comparison (or a bound of BETWEEN).
bool isCompared(const Sequence& level, std::size_t i) {
    // The call takes two nodes, so the one after it is at i + 2.
    if (i + 2 < level.size() && (isComparison(level[i + 2]) || level[i + 2].isWord("BETWEEN")))
        return true;
    if (i == 0)
        return false;
    if (isComparison(level[i - 1]) || level[i - 1].isWord("BETWEEN"))
        return true;
    // An AND may also join two conditions, so a BETWEEN must stand among the four nodes before it.
    // In "d BETWEEN orvan_timestamp (...) AND orvan_timestamp (...)" the second call is at 5, and
    // nodes 0 to 3 hold the BETWEEN at 1.
    return level[i - 1].isWord("AND") && i >= 3 &&
           std::any_of(level.begin() + static_cast<std::ptrdiff_t>(i >= 5 ? i - 5 : 0),
                       level.begin() + static_cast<std::ptrdiff_t>(i - 1),
                       [](const Node& node) { return node.isWord("BETWEEN"); });
}

void check(const Sequence& level);

bool holdsDatetimeCall(const Sequence& level) {
    return std::any_of(level.begin(), level.end(), [](const Node& node) {
        if (node.kind == Node::Kind::Group)
            return holdsDatetimeCall(node.children);
        return node.isAnyWord(
            {"ORVAN_INTERVAL", "NUMTODSINTERVAL", "NUMTOYMINTERVAL", "ORVAN_TIMESTAMP", "TO_TIMESTAMP"});
    });
}

// The operands of orvan_arithmetic: intervals stand there; a timestamp only beside intervals, and
// only when the whole chain stands where a timestamp may.
void checkArithmetic(const Sequence& arguments, bool timestampsAllowed) {
    // Operands are the pieces at even positions. They are counted in a first pass because the
    // timestamp may come before or after its intervals. One timestamp with intervals passes where
    // timestamps are allowed; two timestamps, or a timestamp and a number, are refused.
    const auto pieces = split(arguments);
    bool onlyIntervalsBeside = true;
    std::size_t timestamps = 0;
    for (std::size_t p = 0; p < pieces.size(); p += 2) {
        if (isTimestampCall(pieces[p]))
            ++timestamps;
        else if (!isIntervalCall(pieces[p]))
            onlyIntervalsBeside = false;
    }
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const Sequence& piece = pieces[p];
        if (p % 2 == 0 && (isIntervalCall(piece) || isTimestampCall(piece))) {
            if (isTimestampCall(piece) && !(timestampsAllowed && onlyIntervalsBeside && timestamps == 1))
                unsupported(
                    "a TIMESTAMP in arithmetic with anything but INTERVALs, or outside a comparison or "
                    "TO_CHAR with a mask");
            // Only the arguments are walked: check would refuse the interval or timestamp call
            // itself, which is allowed here.
            check(piece[1].children);
        } else {
            check(piece);
        }
    }
}

// An operand where a timestamp gives a DATE's answer: a timestamp itself, or one moved by intervals.
void checkTimestampOperand(const Sequence& piece) {
    if (isTimestampCall(piece))
        check(piece[1].children);
    else if (isCall(piece, {"ORVAN_ARITHMETIC"}))
        checkArithmetic(piece[1].children, true);
    else
        check(piece);
}

void check(const Sequence& level) {
    for (std::size_t i = 0; i < level.size(); ++i) {
        const Node& node = level[i];
        if (node.kind == Node::Kind::Group) {
            check(node.children);
            continue;
        }
        if (node.kind != Node::Kind::Name || i + 1 >= level.size() || level[i + 1].kind != Node::Kind::Group)
            continue;
        const Sequence call(level.begin() + static_cast<std::ptrdiff_t>(i),
                            level.begin() + static_cast<std::ptrdiff_t>(i + 2));
        const Sequence& arguments = level[i + 1].children;
        // Intervals that are allowed do not get here, because checkArithmetic steps past their
        // calls. Any interval met in this walk is out of place, even in a comparison.
        if (isIntervalCall(call))
            unsupported("an INTERVAL value outside date arithmetic (shown, compared or stored)");
        // Comes before the plain timestamp and arithmetic cases, which would refuse what a
        // comparison permits.
        if (isCompared(level, i) && (isTimestampCall(call) || isCall(call, {"ORVAN_ARITHMETIC"}))) {
            checkTimestampOperand(call);
        } else if (isTimestampCall(call)) {
            unsupported("a TIMESTAMP outside a comparison, TO_CHAR with a mask or INTERVAL arithmetic (its "
                        "text and its differences are not a DATE's)");
        } else if (node.isWord("ORVAN_ARITHMETIC")) {
            checkArithmetic(arguments, false);
        } else if (node.isWord("TO_CHAR") && split(arguments).size() == 2) {
            const auto pieces = split(arguments);
            checkTimestampOperand(pieces[0]);
            check(pieces[1]);
        } else {
            check(arguments);
        }
        // The parentheses were handled with their call. Walking them again as an ordinary group
        // would refuse the timestamp that TO_CHAR with a mask has just accepted.
        ++i;
    }
}
} // namespace

// Returns how many nodes the literal now takes, or 0 with the level unchanged when there is none
// at i. The string right after the keyword is required, so a column named TIMESTAMP is left alone.
std::size_t rewriteDatetimeLiteral(Sequence& level, std::size_t i) {
    if (i + 1 >= level.size() || level[i + 1].kind != Node::Kind::String)
        return 0;
    if (level[i].isWord("TIMESTAMP")) {
        Node call = Node::word("orvan_timestamp");
        Node arguments = Node::group({level[i + 1]});
        level[i] = std::move(call);
        level[i + 1] = std::move(arguments);
        return 2;
    }
    if (!level[i].isWord("INTERVAL"))
        return 0;
    // "INTERVAL '5' DAY(3) TO SECOND" becomes orvan_interval('5', 'DAY TO SECOND', 3). Only the
    // first field's precision goes into the call.
    std::size_t at = i + 2;
    std::string precision = "2";
    std::string unused;
    std::string qualifier = readField(level, at, precision);
    if (at < level.size() && level[at].isWord("TO")) {
        ++at;
        qualifier += " TO " + readField(level, at, unused);
    }
    Sequence arguments{level[i + 1], Node::symbol(","), Node::string(qualifier), Node::symbol(","),
                       Node{Node::Kind::Number, {}, precision, {}}};
    // Removes the qualifier's nodes after the string, and the two nodes left are then overwritten
    // by the name and its arguments. The string was copied into the arguments before that.
    level.erase(level.begin() + static_cast<std::ptrdiff_t>(i + 2),
                level.begin() + static_cast<std::ptrdiff_t>(at));
    level[i] = Node::word("orvan_interval");
    level[i + 1] = Node::group(std::move(arguments));
    return 2;
}

void rejectStrayDatetimeValues(const Sequence& statement) {
    // The check copies the pieces of every arithmetic chain it walks: only a statement that holds an
    // interval or a timestamp is worth it, and the others (all but a few) pass without that cost.
    if (holdsDatetimeCall(statement))
        check(statement);
}

} // namespace engine::dialect
