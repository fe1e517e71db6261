/*
 * Turns a query block with CONNECT BY into a join between the FROM list and a recursive sub-select
 * that SQLite can run. rewriteHierarchy cuts the block into clauses and gathers in a Walk what
 * each tree row must carry, then builds the sub-select and puts the block together again. The
 * order matters: PRIOR operands are collected before any child condition is built, and the select
 * list, WHERE and tail are rewritten before the sub-select, because rewriting them adds the root
 * and path columns it must produce. What cannot be adapted is refused by an error.
 */
#include "dialect/rewrite/HierarchyRewriter.h"

#include "dialect/parse/SelectBlock.h"
#include "dialect/rewrite/RewriteSupport.h"

#include "engine/Error.h"

#include <algorithm>
#include <string>
#include <vector>

namespace engine::dialect {

namespace {
using Offset = std::ptrdiff_t;

// The parsed fragments further down spell orvan_h and orvan_p out in their text, so a change to
// either name here must be made there too.
const char* const tree = "orvan_h";   // the walked tree, joined to the FROM list in the block
const char* const parent = "orvan_p"; // the parent row inside the recursion

// Copies the half-open range [from, to), so the pieces stay valid after the block itself is
// replaced.
Sequence slice(const Sequence& block, std::size_t from, std::size_t to) {
    return Sequence(block.begin() + static_cast<Offset>(from), block.begin() + static_cast<Offset>(to));
}

// Neither part is marked as quoted (the false flags); a result heading, by contrast, is built with
// true.
Node column(const char* alias, const std::string& name) {
    return Node::name({{alias, false}, {name, false}});
}

// Parentheses go around operands and conditions taken from the statement, so that an OR or a
// low-precedence operator inside them cannot bind to the text built around them.
Node grouped(Sequence sequence) {
    return Node::group(std::move(sequence));
}

// Where each clause of the block stands: [start, end) of its content.
struct Clauses {
    // Optional clauses start as absent, which differs from a clause that is present but empty. The
    // ends are exclusive, so slice takes each pair as it stands.
    std::size_t listStart = 0, listEnd = 0;
    std::size_t fromStart = 0, fromEnd = 0;
    std::size_t whereStart = absent, whereEnd = absent;
    std::size_t startWith = absent, startWithEnd = absent;
    std::size_t connectBy = absent, connectByEnd = absent;
    std::size_t tail = 0; // GROUP BY, HAVING, ORDER BY
    bool noCycle = false;
};

// Tests two nodes at a time, because START, CONNECT, GROUP or ORDER alone does not end a clause.
// HAVING needs no second word. The bounds test in pair comes first and keeps block[i + 1] inside
// the block.
bool endsHierarchyClause(const Sequence& block, std::size_t i) {
    const bool pair = i + 1 < block.size();
    return (pair && block[i].isWord("START") && block[i + 1].isWord("WITH")) ||
           (pair && block[i].isWord("CONNECT") && block[i + 1].isWord("BY")) ||
           (pair && block[i].isAnyWord({"GROUP", "ORDER"}) && block[i + 1].isAnyWord({"BY", "SIBLINGS"})) ||
           block[i].isWord("HAVING");
}

// A clause that nothing follows runs to the end of the block, so the result is a valid exclusive
// end in either case.
std::size_t hierarchyClauseEnd(const Sequence& block, std::size_t from) {
    for (std::size_t i = from; i < block.size(); ++i) {
        if (endsHierarchyClause(block, i))
            return i;
    }
    return block.size();
}

// Relies on findClauses for the FROM list and the start of WHERE, then measures the hierarchical
// clauses itself. Throws ORA-00923 when there is no FROM.
Clauses findHierarchyClauses(const Sequence& block) {
    Clauses clauses;
    const SelectClauses select = findClauses(block);
    if (select.from == absent)
        throw Error(923, "FROM keyword not found where expected (hierarchical query)");
    // Node 0 is SELECT, so the list starts at 1, or at 2 after a leading DISTINCT, UNIQUE or ALL.
    clauses.listStart = 1;
    if (block.size() > 1 && block[1].isAnyWord({"DISTINCT", "UNIQUE", "ALL"}))
        clauses.listStart = 2;
    clauses.listEnd = select.from;
    clauses.fromStart = select.from + 1;
    clauses.fromEnd = select.fromEnd;
    std::size_t at = select.fromEnd;
    if (select.where != absent) {
        clauses.whereStart = select.where + 1;
        clauses.whereEnd = hierarchyClauseEnd(block, clauses.whereStart);
        at = clauses.whereEnd;
    }
    // START WITH and CONNECT BY may come in either order, each at most once. The absent tests make
    // a repeated clause stop the loop, and whatever is left then counts as the tail.
    while (at + 1 < block.size()) {
        if (block[at].isWord("START") && block[at + 1].isWord("WITH") && clauses.startWith == absent) {
            clauses.startWith = at + 2;
            clauses.startWithEnd = hierarchyClauseEnd(block, at + 2);
            at = clauses.startWithEnd;
        } else if (block[at].isWord("CONNECT") && block[at + 1].isWord("BY") && clauses.connectBy == absent) {
            at += 2;
            // NOCYCLE is taken off here so that the stored condition holds nothing but the
            // expression.
            if (at < block.size() && block[at].isWord("NOCYCLE")) {
                clauses.noCycle = true;
                ++at;
            }
            clauses.connectBy = at;
            clauses.connectByEnd = hierarchyClauseEnd(block, at);
            at = clauses.connectByEnd;
        } else {
            break;
        }
    }
    clauses.tail = at;
    return clauses;
}

// The aliases of the tables the FROM list reads, in order; a join's conditions stay in place.
// The aliases of the FROM list's tables, and in `tables` their SQLite names.
std::vector<Node> tableAliases(const Sequence& from, std::vector<std::string>& tables) {
    // Alternates between two states: waiting for a table, and skipping until the next JOIN. For
    // "emp e LEFT JOIN dept d ON e.dept = d.id" it takes e, skips LEFT, starts waiting again at
    // JOIN, takes d, and skips the ON condition. The aliases come out as [e, d].
    std::vector<Node> aliases;
    bool expectTable = true;
    for (std::size_t i = 0; i < from.size(); ++i) {
        const Node& node = from[i];
        // Tested in both states, so a comma at this level is refused even after a join condition.
        // Commas inside parentheses belong to a group's children and are not seen here.
        if (node.isSymbol(","))
            refuseConstruct("CONNECT BY over a comma-separated FROM list (write the join with JOIN ... ON)");
        if (!expectTable) {
            expectTable = node.isWord("JOIN");
            continue;
        }
        if (node.kind == Node::Kind::Group)
            refuseConstruct("CONNECT BY over a sub-select in the FROM list");
        if (node.kind != Node::Kind::Name || isReservedWord(node))
            continue; // LEFT, OUTER, INNER ... before the JOIN's table
        expectTable = false;
        std::size_t next = i + 1;
        if (next < from.size() && from[next].isWord("AS"))
            ++next;
        // A one-part name after the table is its alias unless it is a reserved word, which keeps
        // the LEFT of "emp LEFT JOIN" from being taken for one. Without an alias, the last part of
        // the table's own name serves, as with LOTE_ABATE for ORVAN_PEC.LOTE_ABATE.
        const bool aliased = next < from.size() && from[next].kind == Node::Kind::Name &&
                             from[next].parts.size() == 1 && !isReservedWord(from[next]);
        aliases.push_back(aliased ? from[next] : Node::name({node.parts.back()}));
        tables.push_back(physicalName(node.parts, node.parts.size()));
    }
    if (aliases.empty())
        throw Error(903, "invalid table name (hierarchical query)");
    return aliases;
}

// Everything the walk carries from a row to its children, collected while the block is rewritten.
struct Walk {
    // aliases and tables run in parallel. Entry k of aliases, priors, roots and paths becomes the
    // column with suffix k + 1, so entries may be appended but not reordered once a column name
    // has been handed out.
    std::vector<Node> aliases;
    std::vector<std::string> tables;                  // their SQLite names, as the FROM list gives them
    std::vector<Sequence> priors;                     // operands PRIOR reads on the parent
    std::vector<Sequence> roots;                      // operands of CONNECT_BY_ROOT
    std::vector<std::pair<Sequence, Sequence>> paths; // SYS_CONNECT_BY_PATH(value, separator)
    Sequence connect;                                 // the CONNECT BY condition, PRIOR as written
    bool noCycle = false;
    Sequence siblingKeys; // ORDER SIBLINGS BY, as written
};

// Compares operands by their emitted text and returns a zero-based index, so a second use of the
// same operand shares the first one's column instead of carrying the value twice.
std::size_t remember(std::vector<Sequence>& list, const Sequence& operand) {
    const std::string text = emit(operand);
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (emit(list[k]) == text)
            return k;
    }
    list.push_back(operand);
    return list.size() - 1;
}

// The operand of a unary PRIOR or CONNECT_BY_ROOT at `at`: a value, a name, or a call.
std::size_t operandEnd(const Sequence& sequence, std::size_t at, const char* what) {
    // Returns the exclusive end: at + 1 for a name, value or group, at + 2 for a name followed by
    // its parentheses. A missing operand, a symbol or a reserved word is ORA-00936.
    if (at >= sequence.size() || sequence[at].kind == Node::Kind::Symbol || isReservedWord(sequence[at]))
        throw Error(936, std::string("missing expression (after ") + what + ")");
    const bool call = sequence[at].kind == Node::Kind::Name && at + 1 < sequence.size() &&
                      sequence[at + 1].kind == Node::Kind::Group;
    return at + (call ? 2 : 1);
}

// The key that tells rows apart: their tables' row ids, as text.
Sequence rowKey(const std::vector<Node>& aliases) {
    // Slashes on both sides keep ids apart in a text search: row 5 gives "/5/", which is not found
    // inside "/15/". Two joined tables with rows 3 and 7 give "/3/7/".
    Sequence key{Node::string("/")};
    for (const Node& alias : aliases) {
        key.push_back(Node::symbol("||"));
        key.push_back(Node::name({alias.parts[0], {"rowid", false}}));
        key.push_back(Node::symbol("||"));
        key.push_back(Node::string("/"));
    }
    return key;
}

// The CONNECT BY condition for a child of `from` (the parent's carried columns): PRIOR reads the
// parent, LEVEL is the child's.
Sequence childCondition(const Walk& walk, const char* from) {
    // With from as orvan_p, "PRIOR e.id = e.mgr" becomes "orvan_p.orvan_prior1 = e.mgr", and
    // "LEVEL <= 3" becomes "(orvan_p.orvan_level + 1) <= 3". The recursion passes the parent; the
    // EXISTS tests pass orvan_h, where the tree row plays the parent's part.
    Sequence condition;
    for (std::size_t i = 0; i < walk.connect.size(); ++i) {
        const Node& node = walk.connect[i];
        if (node.isWord("PRIOR")) {
            const std::size_t end = operandEnd(walk.connect, i + 1, "PRIOR");
            // Looks the operand up by the same emitted text that remember compares. collectPriors
            // must have run over this condition first; otherwise the search ends past the list and
            // names a column the walk does not have.
            const std::size_t k = static_cast<std::size_t>(
                std::find_if(
                    walk.priors.begin(), walk.priors.end(),
                    [&](const Sequence& p) { return emit(p) == emit(slice(walk.connect, i + 1, end)); }) -
                walk.priors.begin());
            condition.push_back(column(from, "orvan_prior" + std::to_string(k + 1)));
            i = end - 1;
        } else if (node.isWord("LEVEL")) {
            condition.push_back(grouped({column(from, "orvan_level"), Node::symbol("+"), Node::word("1")}));
        } else if (node.kind == Node::Kind::Group) {
            // The copy swaps in the group's content but keeps the full list of priors, so the
            // column numbers inside parentheses match those outside.
            Walk inner = walk;
            inner.connect = node.children;
            condition.push_back(grouped(childCondition(inner, from)));
        } else {
            condition.push_back(node);
        }
    }
    return condition;
}

// Goes through groups as childCondition does, so each PRIOR found there has an entry here. The
// operand itself is skipped once remembered.
void collectPriors(const Sequence& connect, Walk& walk) {
    for (std::size_t i = 0; i < connect.size(); ++i) {
        if (connect[i].isWord("PRIOR")) {
            const std::size_t end = operandEnd(connect, i + 1, "PRIOR");
            remember(walk.priors, slice(connect, i + 1, end));
            i = end - 1;
        } else if (connect[i].kind == Node::Kind::Group) {
            collectPriors(connect[i].children, walk);
        } else if (connect[i].isAnyWord({"CONNECT_BY_ROOT", "CONNECT_BY_ISLEAF", "CONNECT_BY_ISCYCLE"})) {
            refuseConstruct(connect[i].upperName() + " in the CONNECT BY condition");
        }
    }
}

// EXISTS (a child of the tree row by the CONNECT BY condition [that is / is not] its ancestor).
Node childExists(const Walk& walk, const Sequence& from, const char* ancestorTest) {
    // The sub-select repeats the FROM list, so its aliases hide the outer ones of the same name
    // and stand for the possible child. Only orvan_h reaches out to the tree row, which is why the
    // parent's values must come from its carried columns.
    Sequence query{Node::word("SELECT"), Node::word("1"), Node::word("FROM")};
    query.insert(query.end(), from.begin(), from.end());
    query.push_back(Node::word("WHERE"));
    query.push_back(grouped(childCondition(walk, tree)));
    if (ancestorTest) {
        Sequence test =
            parsedFragment(std::string("AND instr(orvan_h.orvan_seen, ORVAN_KEY) ") + ancestorTest);
        substitute(test, "ORVAN_KEY", grouped(rowKey(walk.aliases)));
        query.insert(query.end(), test.begin(), test.end());
    }
    return grouped({Node::word("EXISTS"), grouped(std::move(query))});
}

// Pseudo-columns and operators of the tree in the select list, WHERE, GROUP BY, HAVING and ORDER BY.
void replaceTreeReferences(Sequence& sequence, Walk& walk, const Sequence& from, bool selectList) {
    // Replaces nodes in place and records new roots and paths in walk as it goes. Groups are
    // entered with selectList false, because a heading belongs to a whole select item and not to a
    // part of an expression.
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        Node& node = sequence[i];
        Sequence replacement;
        std::size_t replaced = 1;
        if (node.kind == Node::Kind::Group) {
            replaceTreeReferences(node.children, walk, from, false);
            continue;
        } else if (node.isWord("LEVEL")) {
            replacement = {column(tree, "orvan_level")};
        } else if (node.isWord("CONNECT_BY_ISLEAF")) {
            // Under NOCYCLE a child already on the row's path is left out of the tree, so it must
            // not count as a child here either. Without NOCYCLE the plain test is enough.
            const Node children = childExists(walk, from, walk.noCycle ? "= 0" : nullptr);
            replacement = parsedFragment("CASE WHEN ORVAN_CHILDREN THEN 0 ELSE 1 END");
            substitute(replacement, "ORVAN_CHILDREN", children);
        } else if (node.isWord("CONNECT_BY_ISCYCLE")) {
            if (!walk.noCycle)
                throw Error(30930, "NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudo-column");
            replacement = parsedFragment("CASE WHEN ORVAN_CHILDREN THEN 1 ELSE 0 END");
            substitute(replacement, "ORVAN_CHILDREN", childExists(walk, from, "> 0"));
        } else if (node.isWord("CONNECT_BY_ROOT")) {
            const std::size_t end = operandEnd(sequence, i + 1, "CONNECT_BY_ROOT");
            // The operand moves into the walk, where the anchor evaluates it on the root row. Only
            // the carried column stays in the expression.
            const std::size_t k = remember(walk.roots, slice(sequence, i + 1, end));
            replacement = {column(tree, "orvan_root" + std::to_string(k + 1))};
            replaced = end - i;
        } else if (node.isWord("SYS_CONNECT_BY_PATH") && i + 1 < sequence.size() &&
                   sequence[i + 1].kind == Node::Kind::Group) {
            const auto arguments = split(sequence[i + 1].children);
            if (arguments.size() != 2 || arguments[0].empty() || arguments[1].empty())
                throw Error(909, "invalid number of arguments (SYS_CONNECT_BY_PATH)");
            // Each call gets a column of its own, without the search for duplicates that roots and
            // priors go through.
            walk.paths.emplace_back(arguments[0], arguments[1]);
            replacement = {column(tree, "orvan_path" + std::to_string(walk.paths.size()))};
            replaced = 2;
        } else if (node.isWord("ROWNUM")) {
            // Numbers the rows in the order of the walk, whatever ORDER BY the statement itself
            // has.
            replacement = parsedFragment("row_number() OVER (ORDER BY orvan_h.orvan_order)");
        } else if (node.isWord("PRIOR")) {
            refuseConstruct("PRIOR outside the CONNECT BY condition");
        } else {
            continue;
        }
        // True when the replaced nodes are an entire select item, between commas or the ends of
        // the list. In "LEVEL, name" the first item gets the heading LEVEL; in "LEVEL lv" or
        // "LEVEL + 1" another node follows, so none is added.
        const bool alone = selectList && (i == 0 || sequence[i - 1].isSymbol(",")) &&
                           (i + replaced == sequence.size() || sequence[i + replaced].isSymbol(","));
        if (alone && !node.isWord("SYS_CONNECT_BY_PATH")) {
            // Oracle's heading: the pseudo-column's name (CONNECT_BY_ROOT joined to its operand).
            std::string heading = node.upperName();
            if (replaced == 2 && sequence[i + 1].kind == Node::Kind::Name)
                heading += sequence[i + 1].upperName();
            replacement.push_back(Node::word("AS"));
            replacement.push_back(Node::name({{heading, true}}));
        }
        sequence.erase(sequence.begin() + static_cast<Offset>(i),
                       sequence.begin() + static_cast<Offset>(i + replaced));
        sequence.insert(sequence.begin() + static_cast<Offset>(i), replacement.begin(), replacement.end());
        // Steps over the inserted nodes, so that a replacement is not itself searched for tree
        // references.
        i += replacement.size() - 1;
    }
}

// The arguments of orvan_tree_path after the parent's path: each sibling key and its direction,
// then the row ids, so that equal keys never mix two siblings' subtrees.
Sequence siblingOrder(const Walk& walk) {
    // Each entry starts with its own comma, so the result can be appended directly after the
    // parent's path. Without ORDER SIBLINGS BY, the row ids alone order the siblings.
    Sequence arguments;
    auto add = [&](Sequence key, const std::string& direction) {
        arguments.push_back(Node::symbol(","));
        arguments.push_back(grouped(std::move(key)));
        arguments.push_back(Node::symbol(","));
        arguments.push_back(Node::string(direction));
    };
    if (!walk.siblingKeys.empty()) {
        for (SortTerm& term : sortTerms(walk.siblingKeys, "ORDER SIBLINGS BY"))
            add(std::move(term.key), term.direction);
    }
    for (const Node& alias : walk.aliases)
        add({Node::name({alias.parts[0], {"rowid", false}})}, "A");
    return arguments;
}

// SQLite gives the rows of a view no row id, and the walk tells rows apart by theirs: over a view it
// would take every row for the same one, a loop (or, under NOCYCLE, no rows at all). The anchor checks
// first that each name of the FROM list is no view; a name the schema does not hold (a WITH query)
// fails on its row ids by itself.
Sequence tablesChecked(const Walk& walk, Sequence condition) {
    Sequence checks;
    for (const std::string& table : walk.tables) {
        Sequence check = parsedFragment(
            "orvan_connect_by_table(ORVAN_NAME, (SELECT type FROM sqlite_master WHERE name = ORVAN_NAME "
            "COLLATE NOCASE))");
        substitute(check, "ORVAN_NAME", Node::string(table));
        // One check per table, joined by AND; the first gets no AND before it.
        if (!checks.empty())
            checks.push_back(Node::word("AND"));
        checks.insert(checks.end(), check.begin(), check.end());
    }
    // tableAliases refuses an empty FROM list, so at least one check stands before this AND. The
    // parentheses keep an OR in START WITH from bypassing the checks. Without START WITH every row
    // of the FROM list is a root.
    if (!condition.empty()) {
        checks.push_back(Node::word("AND"));
        checks.push_back(grouped(std::move(condition)));
    }
    return checks;
}

// One SELECT of the recursion: the anchor (the START WITH rows) or the step (the children of a row).
Sequence walkStep(const Walk& walk, const Sequence& from, const Sequence& condition, bool anchor) {
    // The items must come in the order of walkedTree's column list: level, order, seen, loop, row
    // ids, priors, roots, paths. Both SELECTs of the UNION ALL go through this function, which
    // keeps their columns aligned.
    Sequence select{Node::word("SELECT")};
    auto item = [&](Sequence value) {
        // Beyond the word SELECT itself, more nodes mean an item is already there and a comma is
        // due.
        if (select.size() > 1)
            select.push_back(Node::symbol(","));
        select.push_back(grouped(std::move(value)));
    };
    auto carried = [&](const std::string& name) {
        return column(parent, name);
    };
    item(anchor ? Sequence{Node::word("1")}
                : Sequence{carried("orvan_level"), Node::symbol("+"), Node::word("1")});
    Sequence path{Node::word("orvan_tree_path"), grouped([&] {
                      Sequence arguments{anchor ? Node::word("NULL") : carried("orvan_order")};
                      Sequence order = siblingOrder(walk);
                      arguments.insert(arguments.end(), order.begin(), order.end());
                      return arguments;
                  }())};
    item(path);
    // The keys of all rows from the root down, joined together. Root 1 with child 5 gives
    // "/1//5/"; for a next row 1, instr finds "/1/" at position 1, while for row 2 it returns 0.
    Sequence seen = anchor ? Sequence{} : Sequence{carried("orvan_seen"), Node::symbol("||")};
    seen.push_back(grouped(rowKey(walk.aliases)));
    item(seen);
    if (anchor) {
        item({Node::word("0")});
    } else {
        // Without NOCYCLE the position of the row's key in its parent's path goes to
        // orvan_connect_by_loop. Under NOCYCLE the WHERE test below drops such rows, so the column
        // is a constant 0.
        Sequence loop = parsedFragment(
            walk.noCycle ? "0" : "orvan_connect_by_loop(instr(orvan_p.orvan_seen, ORVAN_KEY))");
        substitute(loop, "ORVAN_KEY", grouped(rowKey(walk.aliases)));
        item(loop);
    }
    for (const Node& alias : walk.aliases)
        item({Node::name({alias.parts[0], {"rowid", false}})});
    // Evaluated on the row being added, not on its parent: these are the values its own children
    // will read through PRIOR.
    for (const Sequence& prior : walk.priors)
        item(prior);
    // The anchor computes the root's value, and each step copies it down unchanged.
    for (std::size_t k = 0; k < walk.roots.size(); ++k)
        item(anchor ? walk.roots[k] : Sequence{carried("orvan_root" + std::to_string(k + 1))});
    // The separator comes before each value, the root's included: "/" with KING and then BLAKE
    // gives "/KING" and "/KING/BLAKE".
    for (std::size_t k = 0; k < walk.paths.size(); ++k) {
        Sequence value =
            anchor ? Sequence{} : Sequence{carried("orvan_path" + std::to_string(k + 1)), Node::symbol("||")};
        value.push_back(grouped(walk.paths[k].second));
        value.push_back(Node::symbol("||"));
        value.push_back(grouped(walk.paths[k].first));
        item(value);
    }
    select.push_back(Node::word("FROM"));
    if (!anchor) {
        select.push_back(Node::word("orvan_tree"));
        select.push_back(Node::word(parent));
        select.push_back(Node::symbol(","));
    }
    select.insert(select.end(), from.begin(), from.end());
    if (!condition.empty()) {
        select.push_back(Node::word("WHERE"));
        select.push_back(grouped(condition));
    }
    // This AND needs a WHERE before it. The step has one because its condition comes from a
    // CONNECT BY that holds a PRIOR and so is not empty.
    if (!anchor && walk.noCycle) {
        Sequence test = parsedFragment("AND instr(orvan_p.orvan_seen, ORVAN_KEY) = 0");
        substitute(test, "ORVAN_KEY", grouped(rowKey(walk.aliases)));
        select.insert(select.end(), test.begin(), test.end());
    }
    return select;
}

// Must run after the select list, WHERE and tail have been rewritten, since the counts of roots
// and paths fix the columns.
Node walkedTree(const Walk& walk, const Sequence& from, const Sequence& startWith) {
    std::string columns = "orvan_level, orvan_order, orvan_seen, orvan_loop";
    for (std::size_t k = 1; k <= walk.aliases.size(); ++k)
        columns += ", orvan_row" + std::to_string(k);
    for (std::size_t k = 1; k <= walk.priors.size(); ++k)
        columns += ", orvan_prior" + std::to_string(k);
    for (std::size_t k = 1; k <= walk.roots.size(); ++k)
        columns += ", orvan_root" + std::to_string(k);
    for (std::size_t k = 1; k <= walk.paths.size(); ++k)
        columns += ", orvan_path" + std::to_string(k);
    // ORVAN_ANCHOR and ORVAN_STEP only make the fragment parse. The group that holds them is
    // replaced as a whole below, so a change to the words before it also changes the index 5.
    Sequence query = parsedFragment("(WITH RECURSIVE orvan_tree (" + columns +
                                    ") AS (ORVAN_ANCHOR UNION ALL ORVAN_STEP) SELECT * FROM orvan_tree)");
    Sequence body = walkStep(walk, from, tablesChecked(walk, startWith), true);
    body.push_back(Node::word("UNION"));
    body.push_back(Node::word("ALL"));
    const Sequence step = walkStep(walk, from, childCondition(walk, parent), false);
    body.insert(body.end(), step.begin(), step.end());
    Sequence& with = query[0].children;
    with[5].children = std::move(body); // WITH RECURSIVE orvan_tree (...) AS (...)
    return query[0];
}
} // namespace

// For example, "SELECT name FROM emp START WITH mgr IS NULL CONNECT BY PRIOR id = mgr" becomes
// "SELECT name FROM (WITH RECURSIVE ...) orvan_h, emp WHERE emp.rowid = orvan_h.orvan_row1 ORDER
// BY orvan_h.orvan_order". The block is assigned only at the end, so an error on the way leaves it
// unchanged.
void rewriteHierarchy(Sequence& block) {
    if (findWordPair(block, "CONNECT", "BY") == absent) {
        if (findWordPair(block, "START", "WITH") != absent)
            throw Error(1788, "CONNECT BY clause required in this query block (START WITH)");
        return;
    }
    const Clauses clauses = findHierarchyClauses(block);
    if (clauses.connectBy == absent)
        return;
    Walk walk;
    walk.noCycle = clauses.noCycle;
    walk.connect = slice(block, clauses.connectBy, clauses.connectByEnd);
    if (!mentionsWord(walk.connect, "PRIOR"))
        refuseConstruct("CONNECT BY without PRIOR (only SELECT ... FROM DUAL CONNECT BY LEVEL <= n is)");
    const Sequence from = slice(block, clauses.fromStart, clauses.fromEnd);
    walk.aliases = tableAliases(from, walk.tables);
    collectPriors(walk.connect, walk);

    Sequence list = slice(block, clauses.listStart, clauses.listEnd);
    Sequence where =
        clauses.whereStart == absent ? Sequence{} : slice(block, clauses.whereStart, clauses.whereEnd);
    Sequence tail = slice(block, clauses.tail, block.size());
    // ROWNUM becomes a window function here, and SQLite does not allow one in WHERE.
    if (mentionsWord(where, "ROWNUM"))
        refuseConstruct("ROWNUM in the WHERE clause of a hierarchical query");
    Sequence startWith =
        clauses.startWith == absent ? Sequence{} : slice(block, clauses.startWith, clauses.startWithEnd);
    // The anchor has neither a parent row nor a tree row to read these from.
    if (mentionsWord(startWith, "PRIOR") || mentionsWord(startWith, "LEVEL"))
        refuseConstruct("PRIOR or LEVEL in START WITH");

    // ORDER SIBLINGS BY orders the path; any other ORDER BY sorts the result, the path breaking ties.
    // Either ends where a row limiting clause begins.
    std::size_t limitAt = tail.size();
    // The limit is cut off first, so that the sort by path can be added before it. The loop stops
    // at the first match, because limitAt then differs from the tail's size.
    for (std::size_t i = 0; i + 1 < tail.size() && limitAt == tail.size(); ++i) {
        if ((tail[i].isWord("FETCH") && tail[i + 1].isAnyWord({"FIRST", "NEXT"})) || tail[i].isWord("OFFSET"))
            limitAt = i;
    }
    const Sequence limit = slice(tail, limitAt, tail.size());
    tail.resize(limitAt);
    const std::size_t siblings = findWordPair(tail, "ORDER", "SIBLINGS");
    if (siblings != absent) {
        if (siblings + 2 >= tail.size() || !tail[siblings + 2].isWord("BY"))
            throw Error(924, "missing BY keyword (ORDER SIBLINGS BY)");
        // The sibling keys move into the walk's path and leave the tail. The result then counts as
        // unordered and gets the plain sort by orvan_order below.
        walk.siblingKeys = slice(tail, siblings + 3, tail.size());
        tail.resize(siblings);
    }
    const bool ordered = findWordPair(tail, "ORDER", "BY") != absent;
    const bool aggregatedOrDistinct = findWordPair(tail, "GROUP", "BY") != absent || clauses.listStart == 2;

    if (list.size() == 1 && list[0].isSymbol("*")) {
        // The FROM list's columns, not the walk's own.
        list.clear();
        for (const Node& alias : walk.aliases) {
            if (!list.empty())
                list.push_back(Node::symbol(","));
            list.push_back(Node::name({alias.parts[0], {"*", false}}));
        }
    }
    // These three calls fill walk.roots and walk.paths, so they must all come before walkedTree.
    replaceTreeReferences(list, walk, from, true);
    replaceTreeReferences(where, walk, from, false);
    replaceTreeReferences(tail, walk, from, false);

    Sequence rewritten(block.begin(), block.begin() + static_cast<Offset>(clauses.listStart));
    rewritten.insert(rewritten.end(), list.begin(), list.end());
    rewritten.push_back(Node::word("FROM"));
    rewritten.push_back(walkedTree(walk, from, startWith));
    rewritten.push_back(Node::word(tree));
    rewritten.push_back(Node::symbol(","));
    rewritten.insert(rewritten.end(), from.begin(), from.end());
    rewritten.push_back(Node::word("WHERE"));
    for (std::size_t k = 0; k < walk.aliases.size(); ++k) {
        if (k)
            rewritten.push_back(Node::word("AND"));
        // Ties each tree row back to the table rows it came from, as in "e.rowid =
        // orvan_h.orvan_row1 AND d.rowid IS orvan_h.orvan_row2". IS also matches NULL with NULL,
        // so a row whose outer join found nothing is kept.
        rewritten.push_back(Node::name({walk.aliases[k].parts[0], {"rowid", false}}));
        rewritten.push_back(k ? Node::word("IS") : Node::symbol("=")); // a joined table's row may be missing
        rewritten.push_back(column(tree, "orvan_row" + std::to_string(k + 1)));
    }
    if (!where.empty()) {
        rewritten.push_back(Node::word("AND"));
        // Grouped, so that an OR in the statement's WHERE cannot loosen the row id join.
        rewritten.push_back(Node::group(std::move(where)));
    }
    rewritten.insert(rewritten.end(), tail.begin(), tail.end());
    // With the limit removed, the tail ends in the ORDER BY list, so a comma and the path extend
    // it as the last sort key.
    if (ordered) {
        rewritten.push_back(Node::symbol(","));
        rewritten.push_back(column(tree, "orvan_order"));
    } else if (!aggregatedOrDistinct) {
        rewritten.push_back(Node::word("ORDER"));
        rewritten.push_back(Node::word("BY"));
        rewritten.push_back(column(tree, "orvan_order"));
    }
    rewritten.insert(rewritten.end(), limit.begin(), limit.end());
    block = std::move(rewritten);
}

} // namespace engine::dialect
