/*
 * Checks one parsed SQL statement against Oracle's rules on names, grouping and types before it
 * runs, and throws an Error at the first breach. A SELECT or WITH is split at its set operators
 * into blocks; each block is read into its clauses and given a Scope that pairs its FROM items
 * with their known columns. Names resolve outward through linked scopes, and the grouping,
 * DISTINCT and type checks rest on that resolution. What can't be told becomes Unknown and passes
 * unjudged, so a check speaks up on what is certain. WITH names form a stack that grows and
 * shrinks with the query levels, and computed column shapes are kept until the pass ends.
 */
#include "dialect/semantic/SemanticPass.h"

#include "dialect/semantic/QueryBlock.h"

#include "engine/Error.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::dialect {

namespace {
// Words that stand where a column could but never name one: pseudo-columns, the fields of
// intervals and EXTRACT, and the keywords of windows, KEEP and hierarchies.
bool isNeverAColumn(const Node& node) {
    // A match here keeps the word out of name resolution, so a table that happens to have a column
    // spelled LEVEL or DAY does not turn the keyword into a reference that must be grouped.
    // SYSDATE still gets a type, because typeOf tests for it before it asks about columns.
    return node.isAnyWord({"ROWNUM",
                           "LEVEL",
                           "SYSDATE",
                           "SYSTIMESTAMP",
                           "USER",
                           "UID",
                           "ROWID",
                           "CURRENT_DATE",
                           "CURRENT_TIMESTAMP",
                           "LOCALTIMESTAMP",
                           "DBTIMEZONE",
                           "SESSIONTIMEZONE",
                           "CONNECT_BY_ISLEAF",
                           "CONNECT_BY_ISCYCLE",
                           "CONNECT_BY_ROOT",
                           "TRUE",
                           "FALSE",
                           "DATE",
                           "TIMESTAMP",
                           "INTERVAL",
                           "YEAR",
                           "MONTH",
                           "DAY",
                           "HOUR",
                           "MINUTE",
                           "SECOND",
                           "TO",
                           "LEADING",
                           "TRAILING",
                           "BOTH",
                           "FIRST",
                           "LAST",
                           "NULLS",
                           "ROWS",
                           "RANGE",
                           "UNBOUNDED",
                           "PRECEDING",
                           "FOLLOWING",
                           "CURRENT",
                           "ROW",
                           "DENSE_RANK",
                           "KEEP",
                           "WITHIN",
                           "NOCYCLE",
                           "SIBLINGS",
                           "ANY",
                           "SOME",
                           "IGNORE",
                           "RESPECT"});
}

// The answer depends on the nodes beside `i`, not on the name alone, so callers pass the whole
// span and an index. A one-node subspan loses that context.
bool isColumnReference(Span span, std::size_t i) {
    const Node& node = span[i];
    if (node.kind != Node::Kind::Name || isReservedWord(node) || isNeverAColumn(node))
        return false;
    // The star of COUNT(*) or t.* stands for no single column; a quoted "*" is an ordinary name
    // and goes on.
    if (node.parts.back().text == "*" && !node.parts.back().quoted)
        return false;
    // The group itself is a separate node, so the arguments are still visited by whoever walks the
    // span.
    if (i + 1 < span.size() && span[i + 1].kind == Node::Kind::Group)
        return false; // a function call
    if (i > 0 && span[i - 1].isWord("AS"))
        return false; // CAST's type
    // A sequence is read as S.NEXTVAL, so the word counts as one from two parts up; a bare NEXTVAL
    // can still be a column.
    const std::string last = node.upperPart(node.parts.size() - 1);
    return !(node.parts.size() >= 2 && (last == "NEXTVAL" || last == "CURRVAL"));
}

// Builds Oracle's wording with the name in double quotes, so TOTAL gives "TOTAL": invalid
// identifier.
[[noreturn]] void invalidIdentifier(const std::string& name) {
    std::string text(1, '"');
    text += name;
    text += "\": invalid identifier";
    throw Error(Error::InvalidIdentifier, text);
}

// The comparison is exact, so `name` must already be in the case the shape stores; callers pass it
// through upperPart. An unnamed expression is stored with an empty name and so matches no real
// one.
bool hasColumn(const TableShape& shape, const std::string& name) {
    return std::any_of(shape.columns.begin(), shape.columns.end(),
                       [&](const ColumnShape& column) { return column.name == name; });
}

// The pointer leads into `shape` and lives as long as it does. With duplicate names, the first
// column wins.
const ColumnShape* findColumn(const TableShape& shape, const std::string& name) {
    for (const ColumnShape& column : shape.columns) {
        if (column.name == name)
            return &column;
    }
    return nullptr;
}

// The FROM items of one query block and what is known of their columns; the blocks that enclose
// it are its outer scopes, for correlated names.
struct Scope {
    // Null in the scope made for statements other than queries, which has no FROM list; test it
    // before use.
    const QueryBlock* block = nullptr;
    // Runs parallel to block->from: index k means the same item in both, so an unknown item must
    // still take its place as a nullptr.
    std::vector<const TableShape*> shapes; // one per FROM item; nullptr when its columns are not known
    // Points at a Scope on the stack of a calling method, which outlives the check of the inner
    // query.
    const Scope* outer = nullptr;
    bool opaque = false; // names may come from something the pass does not read
};

// Local is a column of the block being checked and Outer one of an enclosing block. Unknown means
// it can't be told, while Missing means every scope was fully known and none had the name. The
// grouping checks act on Local and the alias check on Missing, so Unknown raises no error in
// either.
enum class Found { Local, Outer, Unknown, Missing };

struct Resolution {
    // The default makes `return {}` mean "can't be told" throughout the resolvers.
    Found found = Found::Unknown;
    // May be null even for Local or Outer, when a qualifier matched but its columns are unknown or
    // lack the name.
    const ColumnShape* column = nullptr;
    // Built as depth#item.name: ID of the second FROM item of the current block is "0#1.ID". It
    // stays empty for Unknown and Missing, and keyOf then uses the name as written.
    std::string key; // the column as one text, whichever way it was written
};

// USING merges the column of both sides into one, so finding it in two items is no ambiguity.
bool isUsingColumn(const QueryBlock& block, const std::string& name) {
    return std::find(block.usingColumns.begin(), block.usingColumns.end(), name) != block.usingColumns.end();
}

// Searches from the innermost scope outward, so an inner column hides an outer one of the same
// name. With A and B both holding ID, FROM A, B counts two matches and throws 918, while FROM A
// JOIN B USING (ID) goes on and takes the last match, item 1.
Resolution resolveBare(const std::string& name, const Scope& scope) {
    std::size_t depth = 0;
    for (const Scope* at = &scope; at; at = at->outer, ++depth) {
        // Set by an opaque scope or by one item without a shape; either could hold the name, so
        // not finding it proves nothing.
        bool unknown = at->opaque;
        std::size_t matches = 0, item = 0;
        for (std::size_t k = 0; k < at->shapes.size(); ++k) {
            if (!at->shapes[k]) {
                unknown = true;
            } else if (hasColumn(*at->shapes[k], name)) {
                ++matches;
                item = k;
            }
        }
        if (at->block && matches >= 2 && !at->block->naturalJoin && !isUsingColumn(*at->block, name))
            throw Error(918, "column ambiguously defined");
        if (matches >= 1) {
            // In a natural or USING join a single match beside an unread item can't settle which
            // items share the merged column. Unknown keeps the later checks from relying on a
            // half-known key.
            if (unknown && matches == 1 && at->block &&
                (at->block->naturalJoin || isUsingColumn(*at->block, name)))
                return {};
            return {depth == 0 ? Found::Local : Found::Outer, findColumn(*at->shapes[item], name),
                    std::to_string(depth) + "#" + std::to_string(item) + "." + name};
        }
        // The search must stop here: the unread item may own the name, and going on could bind it
        // to an enclosing block's column instead.
        if (unknown)
            return {};
    }
    return {Found::Missing, nullptr, {}};
}

// Matches the qualifier against the FROM items, innermost scope first. It yields no Missing, so a
// qualified name that fits nothing is left to the database.
Resolution resolveQualified(const Node& node, const Scope& scope) {
    const std::size_t parts = node.parts.size();
    const std::string column = node.upperPart(parts - 1);
    std::size_t depth = 0;
    for (const Scope* at = &scope; at; at = at->outer, ++depth) {
        if (!at->block)
            continue;
        for (std::size_t k = 0; k < at->block->from.size(); ++k) {
            const FromItem& item = at->block->from[k];
            bool matches = false;
            if (parts == 2) {
                // The two-part form is ALIAS.COLUMN and is compared with the alias alone.
                matches = item.alias == node.upperPart(0);
            } else if (parts == 3 && item.table && item.table->parts.size() == 2) {
                // OWNER.TABLE.COLUMN fits an item written as OWNER.TABLE whose alias is still the
                // table's name. After FROM HR.EMP E the alias is E, so HR.EMP.ID does not match
                // it.
                matches = item.alias == item.table->upperPart(1) &&
                          item.table->upperPart(0) == node.upperPart(0) &&
                          item.table->upperPart(1) == node.upperPart(1);
            }
            if (!matches)
                continue;
            const TableShape* shape = at->shapes[k];
            // The qualifier alone decides where the column belongs, so the key is complete even
            // without a shape. It has the same form as in resolveBare, which is what makes O.ID
            // and ID compare equal.
            return {depth == 0 ? Found::Local : Found::Outer, shape ? findColumn(*shape, column) : nullptr,
                    std::to_string(depth) + "#" + std::to_string(k) + "." + column};
        }
        if (at->opaque)
            return {};
    }
    return {}; // a package's constant, a sequence, a name the database judges
}

// Resolving is also a check: an unqualified name can throw 918 from here, and so from keyOf and
// typeOf as well.
Resolution resolve(const Node& node, const Scope& scope) {
    if (node.parts.size() == 1)
        return resolveBare(node.upperPart(0), scope);
    return resolveQualified(node, scope);
}

// One text for an expression, its columns written as what they resolve to, so that `o.ID` and `ID`
// of the same FROM item compare equal.
std::string keyOf(Span span, const Scope& scope) {
    // With O as the first FROM item, `o.ID + 1` and `id + 1` both become "0#0.ID + 1". The blank
    // between nodes keeps neighbours from running together.
    std::string key;
    for (std::size_t i = 0; i < span.size(); ++i) {
        const Node& node = span[i];
        if (!key.empty())
            key += ' ';
        switch (node.kind) {
        case Node::Kind::Name:
            if (isColumnReference(span, i)) {
                const Resolution resolution = resolve(node, scope);
                // An unresolved name falls back to its own spelling, so two uses written alike
                // still compare equal.
                key += resolution.key.empty() ? node.upperName() : resolution.key;
            } else {
                key += node.upperName();
            }
            break;
        case Node::Kind::String:
            // The quotes keep the text 'A' apart from a column A, as the colon below does for a
            // parameter.
            key.append(1, '\'').append(node.text).append(1, '\'');
            break;
        case Node::Kind::Parameter:
            key.append(1, ':').append(node.text);
            break;
        case Node::Kind::Group:
            key.append("(").append(keyOf(node.children, scope)).append(")");
            break;
        case Node::Kind::OuterJoinMark:
            key += "(+)";
            break;
        case Node::Kind::Number:
        case Node::Kind::Symbol:
            key += node.text;
            break;
        }
    }
    return key;
}

// An expression that may be used freely, as its key and its node count; the count tells
// requireCovered how wide a window to compare.
struct Reference {
    std::string key;
    std::size_t length; // nodes
};

// Whether every column of this block that `span` reads is inside one of `allowed` (expressions
// the block groups by, or the select list's under DISTINCT) or an aggregate's argument.
void requireCovered(Span span, const std::vector<Reference>& allowed, const Scope& scope, int code,
                    const char* text) {
    // An expression equal to an allowed one as a whole needs no closer look.
    const std::string whole = keyOf(span, scope);
    if (std::any_of(allowed.begin(), allowed.end(), [&](const Reference& r) { return r.key == whole; }))
        return;
    // Otherwise each allowed expression slides over the span as a window. With GROUP BY TRUNC(D),
    // two nodes long, the four nodes of TRUNC(D) + 1 match at start 0. Nodes 0 and 1 are then
    // covered, and only the + and the 1 remain to be examined.
    std::vector<bool> covered(span.size(), false);
    for (const Reference& reference : allowed) {
        if (reference.length == 0 || reference.length > span.size())
            continue;
        for (std::size_t start = 0; start + reference.length <= span.size(); ++start) {
            if (keyOf(span.subspan(start, reference.length), scope) == reference.key)
                std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(start), reference.length, true);
        }
    }
    for (std::size_t i = 0; i < span.size(); ++i) {
        if (covered[i])
            continue;
        // An aggregate's argument may read any column, so the whole call is jumped over. The
        // loop's own increment moves from `end - 1` to `end`.
        if (const std::size_t end = aggregateCallEnd(span, i); end != none) {
            i = end - 1;
            continue;
        }
        const Node& node = span[i];
        // Parentheses and function arguments are searched with the same allowed list, while
        // sub-queries are passed over. Only Local throws: an outer block's column is constant for
        // this block, and an unknown one proves nothing.
        if (node.kind == Node::Kind::Group && !node.isQuery())
            requireCovered(node.children, allowed, scope, code, text);
        else if (isColumnReference(span, i) && resolve(node, scope).found == Found::Local)
            throw Error(code, text);
    }
}

// An ORDER BY term without its direction and NULLS placement.
Span sortKey(Span term) {
    // Strips from the end, so NULLS FIRST or LAST must go before the direction: X DESC NULLS LAST
    // shrinks from four nodes to two and then to one.
    std::size_t end = term.size();
    if (end >= 2 && term[end - 2].isWord("NULLS") && term[end - 1].isAnyWord({"FIRST", "LAST"}))
        end -= 2;
    if (end >= 1 && term[end - 1].isAnyWord({"ASC", "DESC"}))
        end -= 1;
    return term.first(end);
}

// Lists functions whose result type does not hang on their arguments. Functions such as NVL or
// TRUNC, which follow their argument, stay Unknown; adding one here would produce false clashes.
TypeGroup functionType(const Node& name) {
    if (name.isAnyWord({"TO_CHAR", "SUBSTR", "UPPER", "LOWER", "TRIM", "LTRIM", "RTRIM", "LPAD", "RPAD",
                        "REPLACE", "INITCAP", "CONCAT", "TRANSLATE", "LISTAGG"}))
        return TypeGroup::Text;
    if (name.isAnyWord({"TO_NUMBER", "COUNT", "LENGTH", "INSTR", "ABS", "MOD", "SIGN", "CEIL", "FLOOR",
                        "MONTHS_BETWEEN"}))
        return TypeGroup::Number;
    if (name.isAnyWord({"TO_DATE", "ADD_MONTHS", "LAST_DAY"}))
        return TypeGroup::Date;
    return TypeGroup::Unknown;
}

// The type group of an expression where it shows without the rows: a literal, a column of a known
// table, a date literal, a call of a function of one result type, a || chain.
TypeGroup typeOf(Span span, const Scope& scope) {
    if (span.size() == 1) {
        const Node& node = span[0];
        switch (node.kind) {
        case Node::Kind::Number:
            return TypeGroup::Number;
        case Node::Kind::String:
            // Oracle takes an empty text literal as NULL, so it must not count as text and clash
            // with a number or date.
            return node.text.empty() ? TypeGroup::Null : TypeGroup::Text;
        case Node::Kind::Name:
            if (node.isWord("NULL"))
                return TypeGroup::Null;
            // Must come before the column test, which turns these words away and would leave them
            // Unknown.
            if (node.isAnyWord({"SYSDATE", "CURRENT_DATE"}))
                return TypeGroup::Date;
            if (isColumnReference(span, 0)) {
                const Resolution resolution = resolve(node, scope);
                return resolution.column ? resolution.column->type : TypeGroup::Unknown;
            }
            return TypeGroup::Unknown;
        case Node::Kind::Group:
            // Parentheses don't change a type, so (5) is a number; a sub-query's type isn't worked
            // out here.
            return node.isQuery() ? TypeGroup::Unknown : typeOf(node.children, scope);
        default:
            return TypeGroup::Unknown;
        }
    }
    if (span.size() == 2 && span[0].isWord("DATE") && span[1].kind == Node::Kind::String)
        return TypeGroup::Date;
    // Any name directly before a group is read as a call; an unlisted function comes back Unknown.
    if (span.size() == 2 && span[0].kind == Node::Kind::Name && span[1].kind == Node::Kind::Group)
        return functionType(span[0]);
    // || shares its level with + and -: a chain is text only without them.
    if (std::any_of(span.begin(), span.end(), [](const Node& node) { return node.isSymbol("||"); }) &&
        std::none_of(span.begin(), span.end(),
                     [](const Node& node) { return node.isSymbol("+") || node.isSymbol("-"); }) &&
        std::none_of(span.begin(), span.end(),
                     [](const Node& node) { return node.kind == Node::Kind::Name && isReservedWord(node); }))
        return TypeGroup::Text;
    // Arithmetic ends here on purpose of caution: D + 1 may be a date or a number, depending on D.
    return TypeGroup::Unknown;
}

// The error paths reach it with Number, Text or Date, since their tests let neither Unknown nor
// Null through.
const char* typeName(TypeGroup type) {
    switch (type) {
    case TypeGroup::Number:
        return "NUMBER";
    case TypeGroup::Text:
        return "CHAR";
    case TypeGroup::Date:
        return "DATE";
    default:
        return "UNKNOWN";
    }
}

// Unknown and Null agree with everything, so a clash needs two known groups that differ: Number
// with Text clashes, Number with Null does not.
bool clash(TypeGroup a, TypeGroup b) {
    const auto known = [](TypeGroup t) {
        return t != TypeGroup::Unknown && t != TypeGroup::Null;
    };
    return known(a) && known(b) && a != b;
}

// Holds the state for one statement. query and block call each other through names and scopeOf as
// sub-queries nest, each inner call receiving the scope it may look out to.
class SemanticPass {
public:
    explicit SemanticPass(Catalog& catalog)
        : m_catalog(catalog) {}

    // A plain query starts with no outer scope, so its names can be proved missing.
    void statement(Span statement) {
        if (!statement.empty() && statement[0].isAnyWord({"SELECT", "WITH"})) {
            query(statement, nullptr);
            return;
        }
        // INSERT, UPDATE, DELETE and blocks: their queries see names the pass does not read (the
        // target's columns), so only what is certain inside the queries themselves is checked.
        Scope opaque;
        // This scope has neither block nor shapes; its one effect is to end a failed search as
        // Unknown rather than Missing.
        opaque.opaque = true;
        statementPieces(statement, opaque);
    }

private:
    // Finds the queries inside a statement of another kind. A bare SELECT, as in INSERT INTO T
    // SELECT ..., runs to the next semicolon or the end of the span; groups are either queries
    // themselves or searched in turn.
    void statementPieces(Span span, const Scope& opaque) {
        for (std::size_t i = 0; i < span.size(); ++i) {
            const Node& node = span[i];
            if (node.isWord("SELECT")) {
                std::size_t end = i;
                while (end < span.size() && !span[end].isSymbol(";"))
                    ++end;
                query(span.subspan(i, end - i), &opaque);
                // `end` is the semicolon or the end of the span, and the loop's increment steps
                // past it. The groups inside the SELECT were handled by query and must not be
                // visited twice.
                i = end;
            } else if (node.kind == Node::Kind::Group) {
                if (node.isQuery())
                    query(node.children, &opaque);
                else
                    statementPieces(node.children, opaque);
            }
        }
    }

    struct CommonTable {
        std::string name;
        // nullptr when the columns can't be told. The entry is kept even so, because the name must
        // still hide a real table of the same name.
        const TableShape* shape;
    };

    // Checks one query level: its WITH names, then each block between set operators, then the
    // blocks against one another. `outer` is the scope for correlated names, or null at the top.
    void query(Span level, const Scope* outer) {
        // WITH names added at this level are dropped again at the end by cutting the stack back to
        // this size, so they don't leak into the enclosing query.
        const std::size_t visible = m_commonTables.size();
        std::size_t at = 0;
        // For a WITH form that isn't read, the index returned is the end of the level, and what
        // remains to check is one empty block.
        if (!level.empty() && level[0].isWord("WITH"))
            at = commonTables(level, outer);
        std::vector<Span> blocks;
        std::size_t first = at;
        for (std::size_t i = at; i < level.size(); ++i) {
            if (isSetOperator(level[i])) {
                blocks.push_back(level.subspan(first, i - first));
                first = i + 1;
                // ALL belongs to the operator, as in UNION ALL, and must not become the first word
                // of the next block.
                if (first < level.size() && level[first].isWord("ALL"))
                    ++first;
            }
        }
        blocks.push_back(level.subspan(first));
        std::vector<std::vector<TypeGroup>> columnTypes;
        for (Span part : blocks) {
            // An operand in parentheses is a full query of its own. It is checked as one, but its
            // column types don't join the comparison below.
            if (part.size() == 1 && part[0].isQuery()) {
                query(part[0].children, outer);
                continue;
            }
            // The last argument turns off the ORDER BY checks: in a set operation that clause
            // sorts the combined result and not the rows of the last block.
            columnTypes.push_back(block(part, outer, blocks.size() > 1));
        }
        checkSetOperands(columnTypes);
        m_commonTables.resize(visible);
    }

    // Reads the WITH list and returns the index of the main SELECT. In WITH A AS (...), B AS (...)
    // SELECT, A is node 1 and its body node 3. The comma at 4 is skipped, B starts at 5 and the
    // result is 8.
    std::size_t commonTables(Span level, const Scope* outer) {
        std::size_t i = 1;
        while (i < level.size() && !level[i].isWord("SELECT")) {
            const Node& name = level[i];
            if (name.kind != Node::Kind::Name || name.parts.size() != 1)
                return level.size(); // a form the pass does not read: leave the statement alone
            std::size_t at = i + 1;
            const Node* columns = nullptr;
            // An optional list of column names, as in A (X, Y) AS (...); stepping over it leaves
            // `at` on the AS.
            if (at < level.size() && level[at].kind == Node::Kind::Group && !level[at].isQuery())
                columns = &level[at++];
            if (at + 1 >= level.size() || !level[at].isWord("AS") || !level[at + 1].isQuery())
                return level.size();
            const Node& body = level[at + 1];
            // The body is checked before its shape is taken, because shapeOfQuery reads
            // sub-queries without checking them. The name is pushed afterwards, so later bodies
            // see it.
            query(body.children, outer);
            const TableShape* shape = shapeOfQuery(body.children, outer);
            if (columns && shape)
                shape = renamed(*shape, *columns);
            m_commonTables.push_back({name.upperPart(0), shape});
            i = at + 2;
            if (i < level.size() && level[i].isSymbol(","))
                ++i;
        }
        return i;
    }

    // Gives the columns the names of the WITH list, by position, and keeps their types. `k` counts
    // names and not nodes, since the commas are nodes too. A name beyond the known columns gets
    // Unknown.
    const TableShape* renamed(const TableShape& shape, const Node& columns) {
        TableShape named;
        std::size_t k = 0;
        for (const Node& node : columns.children) {
            if (node.kind != Node::Kind::Name)
                continue;
            named.columns.push_back(
                {node.upperPart(0), k < shape.columns.size() ? shape.columns[k].type : TypeGroup::Unknown});
            ++k;
        }
        return &m_owned.emplace_back(std::move(named));
    }

    // An unqualified name is looked up among the WITH names, then as DUAL, then in the catalog; a
    // qualified one goes straight to the catalog. The backward search lets an inner WITH name hide
    // an outer one.
    const TableShape* tableShape(const Node& table) {
        if (table.parts.size() == 1) {
            const std::string name = table.upperPart(0);
            for (auto it = m_commonTables.rbegin(); it != m_commonTables.rend(); ++it) {
                // Returns even a nullptr shape: falling through would give the query the columns
                // of a table it doesn't read.
                if (it->name == name)
                    return it->shape;
            }
            if (name == "DUAL") {
                static const TableShape dual{{{"DUMMY", TypeGroup::Text}}};
                return &dual;
            }
        }
        return m_catalog.table(physicalName(table.parts, table.parts.size()));
    }

    // The Scope keeps a pointer to `read` and to `outer`, so both must outlive it. Each FROM item
    // adds exactly one shape, known or not, to hold the indexes in step.
    Scope scopeOf(const QueryBlock& read, const Scope* outer, bool checkSubqueries) {
        Scope scope;
        scope.block = &read;
        scope.outer = outer;
        scope.opaque = read.opaqueFrom;
        for (const FromItem& item : read.from) {
            if (item.table) {
                scope.shapes.push_back(tableShape(*item.table));
            } else {
                // block asks for this check and shapeOfQuery does not; otherwise a nested
                // sub-query would be checked again each time its columns are needed. It gets
                // `outer` and not this scope, as it can't see the items beside it in the FROM
                // list.
                if (checkSubqueries)
                    query(item.query->children, outer);
                scope.shapes.push_back(shapeOfQuery(item.query->children, outer));
            }
        }
        return scope;
    }

    // The columns a query gives, by name and type; nullptr when they cannot be told.
    const TableShape* shapeOfQuery(Span level, const Scope* outer) {
        // A query that opens with WITH or a parenthesis is not worked out.
        if (level.empty() || !level[0].isWord("SELECT"))
            return nullptr;
        std::size_t end = 0;
        // The first block names and types the columns of a whole set operation, so reading stops
        // at the first operator.
        while (end < level.size() && !isSetOperator(level[end]))
            ++end;
        const QueryBlock read = readQueryBlock(level.first(end));
        const Scope scope = scopeOf(read, outer, false);
        TableShape shape;
        for (const SelectItem& item : read.items) {
            if (item.star) {
                if (!expandStar(item, read, scope, shape))
                    return nullptr;
                continue;
            }
            // Without an alias, a lone name gives its last part, so O.ID becomes ID. Other
            // expressions keep an empty name but still take a column, so the positions and the
            // count stay right.
            std::string name = item.alias;
            if (name.empty() && item.expression.size() == 1 && item.expression[0].kind == Node::Kind::Name)
                name = item.expression[0].upperPart(item.expression[0].parts.size() - 1);
            shape.columns.push_back({name, typeOf(item.expression, scope)});
        }
        return &m_owned.emplace_back(std::move(shape));
    }

    // Appends the columns a star stands for, in FROM order. On false, `shape` may already hold
    // some of them, and the caller must discard it.
    static bool expandStar(const SelectItem& item, const QueryBlock& read, const Scope& scope,
                           TableShape& shape) {
        if (scope.opaque)
            return false;
        const Node& node = item.expression[0];
        for (std::size_t k = 0; k < read.from.size(); ++k) {
            // The two-part form T.* takes the items under that alias; a bare * takes them all.
            if (node.kind == Node::Kind::Name && node.parts.size() == 2 &&
                read.from[k].alias != node.upperPart(0))
                continue;
            if (!scope.shapes[k])
                return false;
            shape.columns.insert(shape.columns.end(), scope.shapes[k]->columns.begin(),
                                 scope.shapes[k]->columns.end());
        }
        return true;
    }

    // Checks one block and returns the type of each select item for the set-operator check, or an
    // empty list when a star hides the count. Names come first, so a bad or ambiguous name is
    // reported ahead of a grouping fault.
    std::vector<TypeGroup> block(Span text, const Scope* outer, bool compound) {
        const QueryBlock read = readQueryBlock(text);
        const Scope scope = scopeOf(read, outer, true);

        for (const SelectItem& item : read.items)
            names(item.expression, scope, &read);
        // HAVING is in this list but missing from the aggregate ban below, because aggregates are
        // allowed there.
        for (Span clause : {read.where, read.startWith, read.connectBy, read.groupBy, read.having})
            names(clause, scope, &read);
        for (Span condition : read.joinConditions)
            names(condition, scope, &read);
        if (!compound) {
            for (Span term : splitSpan(read.orderBy)) {
                const Span key = sortKey(term);
                // Passing nullptr allows aliases here, while the clauses above pass the block so
                // that its aliases are refused.
                if (!isSelectAlias(key, read)) // an alias is seen there, before any column
                    names(key, scope, nullptr);
            }
        }

        // These clauses and the ON conditions are evaluated on single rows, before any group
        // exists.
        for (Span clause : {read.where, read.startWith, read.connectBy, read.groupBy}) {
            if (containsAggregate(clause))
                throw Error(934, "group function is not allowed here");
        }
        for (Span condition : read.joinConditions) {
            if (containsAggregate(condition))
                throw Error(934, "group function is not allowed here");
        }
        checkGroups(read, scope, compound);
        checkDistinctOrder(read, scope, compound);

        std::vector<TypeGroup> types;
        for (const SelectItem& item : read.items) {
            if (item.star)
                return {};
            types.push_back(typeOf(item.expression, scope));
        }
        return types;
    }

    // True for a single unqualified name that equals an alias. T.TOTAL or TOTAL + 1 is not the
    // alias itself and is checked as an ordinary expression.
    static bool isSelectAlias(Span key, const QueryBlock& read) {
        if (key.size() != 1 || key[0].kind != Node::Kind::Name || key[0].parts.size() != 1)
            return false;
        const std::string name = key[0].upperPart(0);
        return std::any_of(read.items.begin(), read.items.end(),
                           [&](const SelectItem& item) { return item.alias == name; });
    }

    // Resolves every name of `span` and checks the queries inside it. A select-list alias of
    // `hidden` is refused where it stands for no column: Oracle sees aliases in ORDER BY alone.
    void names(Span span, const Scope& scope, const QueryBlock* hidden) {
        for (std::size_t i = 0; i < span.size(); ++i) {
            const Node& node = span[i];
            if (node.kind == Node::Kind::Group) {
                // This block's scope becomes the sub-query's outer one, which is how correlated
                // names find their columns.
                if (node.isQuery())
                    query(node.children, &scope);
                else
                    names(node.children, scope, hidden);
                continue;
            }
            // The loop passes every node of the span, so a CASE nested in another gets its own
            // call, and checkCase can step over it.
            if (node.isWord("CASE"))
                checkCase(span, i, scope);
            if (isComparisonSymbol(node))
                checkComparison(span, i, scope);
            if (!isColumnReference(span, i))
                continue;
            const Resolution resolution = resolve(node, scope);
            // In SELECT A + B AS TOTAL FROM T WHERE TOTAL > 5, TOTAL is refused once T's columns
            // are known not to include it. If T does have such a column, the name means that
            // column and passes.
            if (hidden && resolution.found == Found::Missing && isSelectAlias(span.subspan(i, 1), *hidden))
                invalidIdentifier(node.upperName());
        }
    }

    // The kind is tested as well, so that a text literal '=' is not taken for an operator.
    static bool isComparisonSymbol(const Node& node) {
        return node.kind == Node::Kind::Symbol &&
               (node.text == "=" || node.text == "<>" || node.text == "!=" || node.text == "^=" ||
                node.text == "<" || node.text == ">" || node.text == "<=" || node.text == ">=");
    }

    // An operand beside a comparison runs to the nearest keyword, comma or other comparison.
    static bool endsOperand(const Node& node) {
        return (node.kind == Node::Kind::Name && isReservedWord(node)) || node.isSymbol(",") ||
               isComparisonSymbol(node);
    }

    // Oracle converts a text to a date or a number beside one, but never a number to a date:
    // DATA_ABATE = 5 is ORA-00932, where SQLite would compare and find nothing.
    static void checkComparison(Span span, std::size_t at, const Scope& scope) {
        // Both ends widen from the operator: in A = 1 AND D = 5, the second = gets D on its left,
        // as AND stops the walk, and 5 on its right.
        std::size_t first = at;
        while (first > 0 && !endsOperand(span[first - 1]))
            --first;
        std::size_t last = at + 1;
        while (last < span.size() && !endsOperand(span[last]))
            ++last;
        // Without an operand on both sides there is nothing to compare.
        if (first == at || last == at + 1)
            return;
        const TypeGroup left = typeOf(span.subspan(first, at - first), scope);
        const TypeGroup right = typeOf(span.subspan(at + 1, last - at - 1), scope);
        const bool dateAndNumber = (left == TypeGroup::Date && right == TypeGroup::Number) ||
                                   (left == TypeGroup::Number && right == TypeGroup::Date);
        if (dateAndNumber)
            throw Error(932, std::string("inconsistent datatypes: expected ") + typeName(left) + " got " +
                                 typeName(right));
    }

    // The parts of the CASE at `at`: a simple CASE's operand and searches, and the results, which
    // Oracle wants of one type group each (it converts neither).
    static void checkCase(Span span, std::size_t at, const Scope& scope) {
        // For CASE X WHEN 1 THEN 'A' ELSE 'B' END, `compared` collects X and 1, and `results`
        // collects 'A' and 'B'. Each list must then be of one type group.
        std::vector<Span> results, compared;
        std::size_t depth = 0, partStart = at + 1;
        bool inResult = false, simple = at + 1 < span.size() && !span[at + 1].isWord("WHEN");
        const auto close = [&](std::size_t end) {
            const Span part = span.subspan(partStart, end - partStart);
            (inResult ? results : compared).push_back(part);
        };
        for (std::size_t i = at + 1; i < span.size(); ++i) {
            const Node& node = span[i];
            // `depth` counts nested CASEs, so that their WHEN, THEN, ELSE and END don't cut up the
            // parts of this one.
            if (node.isWord("CASE")) {
                ++depth;
            } else if (node.isWord("END") && depth > 0) {
                --depth;
            } else if (depth == 0 && node.isAnyWord({"WHEN", "THEN", "ELSE", "END"})) {
                // In a searched CASE the parts after WHEN are conditions and not values to
                // compare, so they are left out.
                if (i > partStart && (inResult || simple))
                    close(i);
                if (node.isWord("END"))
                    break;
                // Both THEN and ELSE open a result; WHEN opens a search value or condition.
                inResult = !node.isWord("WHEN");
                partStart = i + 1;
            }
        }
        requireOneType(results, scope);
        if (simple)
            requireOneType(compared, scope);
    }

    // The first known type sets the standard, and Unknown or Null parts before it are passed over.
    // NULL, 5, 'A' settles on Number at the 5 and throws at 'A' with expected NUMBER got CHAR.
    static void requireOneType(const std::vector<Span>& parts, const Scope& scope) {
        TypeGroup first = TypeGroup::Unknown;
        for (Span part : parts) {
            const TypeGroup type = typeOf(part, scope);
            if (first == TypeGroup::Unknown || first == TypeGroup::Null)
                first = type;
            else if (clash(first, type))
                throw Error(932, std::string("inconsistent datatypes: expected ") + typeName(first) +
                                     " got " + typeName(type));
        }
    }

    // Applies when the block has a GROUP BY or an aggregate in its select list or HAVING; any
    // other block returns single rows and needs no cover.
    void checkGroups(const QueryBlock& read, const Scope& scope, bool compound) {
        bool aggregated = read.hasGroupBy || containsAggregate(read.having);
        for (const SelectItem& item : read.items)
            aggregated = aggregated || (!item.star && containsAggregate(item.expression));
        if (!aggregated)
            return;
        for (const Node& node : read.groupBy) {
            if (node.isAnyWord({"ROLLUP", "CUBE", "GROUPING"}))
                return; // subtotals: their own rules
        }
        // Must run before requireCovered, which jumps over an aggregate's argument and would not
        // notice another one inside.
        for (const SelectItem& item : read.items)
            refuseNestedAggregates(item.expression, read.hasGroupBy);
        refuseNestedAggregates(read.having, read.hasGroupBy);
        const int code = read.hasGroupBy ? 979 : 937;
        const char* text =
            read.hasGroupBy ? "not a GROUP BY expression" : "not a single-group group function";
        // Stays empty without a GROUP BY, so SELECT DEPT, COUNT(*) FROM T throws 937 at DEPT when
        // DEPT is a known column of T.
        std::vector<Reference> groups;
        if (read.hasGroupBy) {
            for (Span expression : splitSpan(read.groupBy))
                groups.push_back({keyOf(expression, scope), expression.size()});
        }
        for (const SelectItem& item : read.items) {
            if (item.star)
                return; // Oracle judges the columns a * stands for
        }
        for (const SelectItem& item : read.items)
            requireCovered(item.expression, groups, scope, code, text);
        requireCovered(read.having, groups, scope, code, text);
        if (compound)
            return;
        // ORDER BY may also repeat a select-list expression, so those join the grouped ones.
        std::vector<Reference> allowed = groups;
        for (const SelectItem& item : read.items)
            allowed.push_back({keyOf(item.expression, scope), item.expression.size()});
        for (Span term : splitSpan(read.orderBy)) {
            const Span key = sortKey(term);
            // A lone number is a position in the select list, as in ORDER BY 2, and reads no
            // column itself.
            if (!isSelectAlias(key, read) && !(key.size() == 1 && key[0].kind == Node::Kind::Number))
                requireCovered(key, allowed, scope, code, text);
        }
    }

    // MAX(COUNT(*)): Oracle wants a GROUP BY under it (ORA-00978); with one it answers, but SQLite
    // cannot nest aggregates, so the stand-in names what it does not run.
    static void refuseNestedAggregates(Span span, bool grouped) {
        for (std::size_t i = 0; i < span.size(); ++i) {
            if (const std::size_t end = aggregateCallEnd(span, i); end != none) {
                // An aggregate call is its name followed by the argument group, hence `i + 1`. An
                // aggregate inside a sub-query of the argument doesn't count as nested.
                if (containsAggregate(span[i + 1].children)) {
                    if (!grouped)
                        throw Error(978, "nested group function without GROUP BY");
                    throw Error(Error::UnsupportedSyntax,
                                "invalid SQL statement: an aggregate nested in "
                                "another (" +
                                    span[i].upperName() +
                                    " of an aggregate) is not supported by the stand-in");
                }
                i = end - 1;
            } else if (span[i].kind == Node::Kind::Group && !span[i].isQuery()) {
                refuseNestedAggregates(span[i].children, grouped);
            }
        }
    }

    // After DISTINCT a row can be sorted only by what was selected: SELECT DISTINCT A FROM T ORDER
    // BY B throws 1791 if B is a column of T.
    void checkDistinctOrder(const QueryBlock& read, const Scope& scope, bool compound) {
        if (!read.distinct || !read.hasOrderBy || compound)
            return;
        std::vector<Reference> selected;
        for (const SelectItem& item : read.items) {
            if (item.star)
                return;
            selected.push_back({keyOf(item.expression, scope), item.expression.size()});
        }
        for (Span term : splitSpan(read.orderBy)) {
            const Span key = sortKey(term);
            if (!isSelectAlias(key, read) && !(key.size() == 1 && key[0].kind == Node::Kind::Number))
                requireCovered(key, selected, scope, 1791, "not a SELECTed expression");
        }
    }

    // Compares every block with the first one, by count and then by type at each position.
    // (Number, Text) against (Number, Date) throws 1790 at the second column; a NULL in either
    // place agrees with anything.
    static void checkSetOperands(const std::vector<std::vector<TypeGroup>>& blocks) {
        if (blocks.size() < 2)
            return;
        for (const auto& types : blocks) {
            if (types.empty())
                return; // a * the pass could not count
        }
        for (std::size_t b = 1; b < blocks.size(); ++b) {
            if (blocks[b].size() != blocks[0].size())
                throw Error(1789, "query block has incorrect number of result columns");
            for (std::size_t k = 0; k < blocks[0].size(); ++k) {
                if (clash(blocks[0][k], blocks[b][k]))
                    throw Error(1790, std::string("expression must have same datatype as corresponding "
                                                  "expression (") +
                                          typeName(blocks[0][k]) + " and " + typeName(blocks[b][k]) + ")");
            }
        }
    }

    // Held by reference, so the catalog must outlive the pass.
    Catalog& m_catalog;
    // Used as a stack: commonTables pushes, and query cuts it back when its level ends.
    std::vector<CommonTable> m_commonTables;
    // Owns the shapes worked out here, while scopes and WITH entries hold plain pointers to them.
    // A deque leaves its elements in place when it grows at the end; a vector would move them and
    // break those pointers.
    std::deque<TableShape> m_owned;
};
} // namespace

// Searches for parts of the type's name, so lengths and precision don't matter: varchar2(20)
// contains CHAR and is Text, number(10,2) contains NUM and is Number. The tests run in order, and
// the first hit decides.
TypeGroup typeOfDeclaration(const std::string& declaredType) {
    std::string type;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (const char c : declaredType)
        type += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
        type.find("TEXT") != std::string::npos)
        return TypeGroup::Text;
    if (type.find("DATE") != std::string::npos || type.find("TIMESTAMP") != std::string::npos)
        return TypeGroup::Date;
    if (type.find("NUM") != std::string::npos || type.find("INT") != std::string::npos ||
        type.find("DEC") != std::string::npos || type.find("REAL") != std::string::npos ||
        type.find("FLOAT") != std::string::npos || type.find("DOUBLE") != std::string::npos)
        return TypeGroup::Number;
    return TypeGroup::Unknown;
}

// Uses a fresh pass for each call, so no WITH name or shape carries over to the next statement.
// Returning normally means no breach was found; a breach leaves as an Error.
void checkSemantics(const Sequence& statement, Catalog& catalog) {
    SemanticPass(catalog).statement(statement);
}

} // namespace engine::dialect
