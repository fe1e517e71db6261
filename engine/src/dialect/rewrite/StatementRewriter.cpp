/*
 * Turns the tokens of one Oracle call into SQL text for SQLite, paired with an action and a target
 * table. translateTokens tells apart a block, COMMIT or ROLLBACK, CALL, EXPLAIN and a plain
 * statement; except for the transaction commands, the work ends in adaptStatement, which builds a
 * tree, rewrites it in place and prints it. Queries, INSERT, UPDATE and DELETE share rewriteLevel
 * for their expressions and sub-queries, and differ in how the target table is prepared first. The
 * order of the passes matters, because each works on the tree as the one before left it. What
 * cannot be adapted is refused with an Oracle-style error.
 */
#include "dialect/rewrite/StatementRewriter.h"

#include "dialect/parse/SelectBlock.h"
#include "dialect/parse/StatementLimits.h"
#include "dialect/parse/SyntaxTree.h"
#include "dialect/rewrite/BooleanChains.h"
#include "dialect/rewrite/ExpressionRewriter.h"
#include "dialect/rewrite/IntervalRewriter.h"
#include "dialect/rewrite/OuterJoinRewriter.h"
#include "dialect/rewrite/PseudoColumnRewriter.h"
#include "dialect/rewrite/ScalarSubqueryRewriter.h"

#include "engine/Error.h"

#include <algorithm>
#include <iterator>

namespace engine::dialect {

namespace {
// Marked noreturn because callers carry on after it as if the refused case were ruled out, with no
// return of their own.
[[noreturn]] void unsupported(const std::string& construct) {
    throw Error(Error::UnsupportedSyntax,
                "invalid SQL statement: " + construct + " is not supported by the Oracle adapter");
}

// The kind is tested first, so a token that is not a word never matches, even when its text is
// spelled like a keyword. The comparison is left to Node::isWord, so tokens and tree nodes follow
// one rule.
bool isWordToken(const Token& token, std::string_view upperCaseWord) {
    return token.kind == TokenKind::Word && Node::word(token.text).isWord(upperCaseWord);
}

// Last step for queries, INSERT, UPDATE and DELETE. It has to follow rewriteLevel: the marks that
// rewriteOuterJoins handles are gone by then, so a (+) still in the tree stands where no join can
// be made of it.
std::string finished(const Sequence& statement) {
    if (containsOuterJoinMark(statement))
        unsupported("an outer join (+) outside the WHERE clause of a SELECT");
    rejectStrayDatetimeValues(statement);
    return emit(statement);
}

// Result for one statement; translateTokens and translateBlock move its members into the lists of
// a Translation. targetTable is the Oracle name from mapTarget and stays empty for anything but
// INSERT, UPDATE and DELETE.
struct Adapted {
    std::string sql;
    Translation::Action action = Translation::Action::Read;
    std::string targetTable;
    std::vector<std::string> headings = {}; // result names given as quoted aliases
};

// Groups first, then this level: its tables, its expressions, and its outer joins.
void rewriteLevel(Sequence& level, const StatementContext& context) {
    for (Node& node : level) {
        if (node.kind == Node::Kind::Group)
            rewriteLevel(node.children, context);
    }
    // Only a level that begins with SELECT or WITH gets its tables and outer joins rewritten. A
    // parenthesised sub-query meets this through the recursion above; the SELECT of an INSERT sits
    // in mid-level and does not, which is why rewriteQueryTail cuts it off first.
    const bool query = !level.empty() && level[0].isAnyWord({"SELECT", "WITH"});
    if (query)
        forEachSelectBlock(level, mapTableReferences);
    rewriteExpressions(level, context);
    if (query)
        forEachSelectBlock(level, rewriteOuterJoins);
    // Runs last, so that it groups the conditions as the passes above leave them.
    groupLongBooleanChains(level);
}

// Rewrites the tail of a level that starts at a SELECT (INSERT ... SELECT) as a query of its own.
void rewriteQueryTail(Sequence& level, std::size_t start, const StatementContext& context) {
    // Both halves are copies, so each can grow or shrink under rewriteLevel without upsetting the
    // other's positions. For INSERT INTO t (a) SELECT ..., start is the index of SELECT: the head
    // keeps the target and its columns, and the tail begins with SELECT, as rewriteLevel needs to
    // see a query.
    Sequence head(level.begin(), level.begin() + static_cast<std::ptrdiff_t>(start));
    Sequence tail(level.begin() + static_cast<std::ptrdiff_t>(start), level.end());
    rewriteLevel(head, context);
    rewriteLevel(tail, context);
    head.insert(head.end(), tail.begin(), tail.end());
    level = std::move(head);
}

// Checks that a plain name stands at the given index and hands the index back, so the call can be
// nested in mapTarget's arguments. A missing node, a parenthesised group or a reserved word raises
// ORA-00903.
std::size_t targetIndex(Sequence& statement, std::size_t at, const char* statementName) {
    if (at >= statement.size() || statement[at].kind != Node::Kind::Name || isReservedWord(statement[at]))
        throw Error(903, std::string("invalid table name in ") + statementName);
    return at;
}

// Maps the target table; an unaliased schema-qualified target keeps its bare name as alias so that
// TABLE.COLUMN still resolves. Returns the target's Oracle name.
std::string mapTarget(Sequence& statement, std::size_t at) {
    // A copy, since the next line overwrites the node while its Oracle parts are still needed for
    // the alias and the returned name.
    const Node target = statement[at];
    statement[at] = physicalTable(target);
    // A one-part name right after the target is its alias unless it is a reserved word. AS is put
    // in front because SQLite requires it for the alias of an INSERT, UPDATE or DELETE target:
    // UPDATE HR.EMP E SET gets AS E, and UPDATE HR.EMP SET gets AS EMP. Either insertion shifts
    // the nodes behind the target, so positions found earlier no longer hold.
    const bool hasAlias = at + 1 < statement.size() && statement[at + 1].kind == Node::Kind::Name &&
                          statement[at + 1].parts.size() == 1 && !isReservedWord(statement[at + 1]);
    if (hasAlias)
        statement.insert(statement.begin() + static_cast<std::ptrdiff_t>(at + 1), Node::word("AS"));
    else if (target.parts.size() == 2)
        statement.insert(statement.begin() + static_cast<std::ptrdiff_t>(at + 1),
                         {Node::word("AS"), Node::name({target.parts[1]})});
    return target.upperName();
}

// SET alias.column = ... : SQLite names the assigned columns without a qualifier.
void unqualifyAssignments(Sequence& statement, std::size_t setIndex) {
    for (std::size_t i = setIndex + 1; i < statement.size() && !statement[i].isWord("WHERE"); ++i) {
        // Only a node right after SET or after a comma of this level is an assigned column. In SET
        // e.sal = e.sal * 2, e.dept = 3 the first e.sal and e.dept lose their qualifier, while the
        // e.sal on the right keeps it. Commas between function arguments lie inside groups and are
        // not seen here.
        const bool startsAssignment = i == setIndex + 1 || statement[i - 1].isSymbol(",");
        if (!startsAssignment)
            continue;
        auto strip = [](Node& node) {
            if (node.kind == Node::Kind::Name && node.parts.size() == 2)
                node.parts.erase(node.parts.begin());
        };
        // The form SET (e.a, e.b) = (SELECT ...): each column in the left-hand group is stripped.
        // The group on the right follows "=", so it is not touched.
        if (statement[i].kind == Node::Kind::Group) {
            for (Node& column : statement[i].children)
                strip(column);
        } else {
            strip(statement[i]);
        }
    }
}

// mapTarget runs while adapted is being initialised and may insert an alias, so the search for the
// SELECT comes after it.
Adapted adaptInsert(Sequence statement, const StatementContext& context) {
    if (statement.size() < 2 || !statement[1].isWord("INTO"))
        unsupported("INSERT without INTO (multi-table INSERT)");
    Adapted adapted{
        {}, Translation::Action::Insert, mapTarget(statement, targetIndex(statement, 2, "INSERT"))};
    // Starting at index 3 stays within the statement, because targetIndex has already proved that
    // index 2 exists. A SELECT inside parentheses is not found here; rewriteLevel reaches it as a
    // group.
    const auto select = std::find_if(statement.begin() + 3, statement.end(), [](const Node& node) {
        return node.isAnyWord({"SELECT", "WITH"});
    });
    if (select != statement.end())
        rewriteQueryTail(statement, static_cast<std::size_t>(select - statement.begin()), context);
    else
        rewriteLevel(statement, context);
    adapted.sql = finished(statement);
    return adapted;
}

// The search for SET follows mapTarget, which may have inserted an alias and moved it. Without SET
// there are no assignments to unqualify, and ORA-00971 is raised.
Adapted adaptUpdate(Sequence statement, const StatementContext& context) {
    Adapted adapted{
        {}, Translation::Action::Update, mapTarget(statement, targetIndex(statement, 1, "UPDATE"))};
    const auto set =
        std::find_if(statement.begin(), statement.end(), [](const Node& node) { return node.isWord("SET"); });
    if (set == statement.end())
        throw Error(971, "missing SET keyword");
    unqualifyAssignments(statement, static_cast<std::size_t>(set - statement.begin()));
    rewriteLevel(statement, context);
    adapted.sql = finished(statement);
    return adapted;
}

Adapted adaptDelete(Sequence statement, const StatementContext& context) {
    // Oracle lets FROM be left out. Adding it puts the target at index 2 in both forms; a lone
    // DELETE then has nothing there and fails in targetIndex with ORA-00903.
    if (statement.size() < 2 || !statement[1].isWord("FROM"))
        statement.insert(statement.begin() + 1, Node::word("FROM"));
    Adapted adapted{
        {}, Translation::Action::Delete, mapTarget(statement, targetIndex(statement, 2, "DELETE"))};
    rewriteLevel(statement, context);
    adapted.sql = finished(statement);
    return adapted;
}

// Definitions go through with their schema-qualified names mapped, nothing else.
Adapted adaptDefinition(Sequence statement) {
    if (statement.size() > 1 && statement[1].isAnyWord({"SEQUENCE", "PACKAGE", "PROCEDURE", "FUNCTION",
                                                        "TRIGGER", "SYNONYM", "USER", "ROLE", "TYPE"}))
        unsupported(statement[0].upperName() + " " + statement[1].upperName());
    for (Node& node : statement) {
        if (node.kind == Node::Kind::Name && node.parts.size() == 2 && node.parts[1].text != "*")
            node = physicalTable(node);
    }
    return {emit(statement), Translation::Action::Other, {}};
}

Adapted adaptStatement(const std::vector<Token>& tokens) {
    Sequence statement = buildTree(tokens);
    if (statement.empty())
        throw Error(900, "invalid SQL statement (empty)");
    checkQueryLimits(statement);
    guardScalarSubqueries(statement);
    const Node& first = statement[0];
    const bool query = first.isAnyWord({"SELECT", "WITH"});
    std::vector<std::string> headings;
    if (query) {
        // Headings are read now, while the select list still holds the Oracle expressions; after
        // rewriting, a column without an alias would be named after the changed text. The first
        // block to give headings decides them.
        forEachSelectBlock(statement, [&](Sequence& block) {
            if (headings.empty())
                headings = oracleHeadings(block);
        });
    }
    // Before the names are collected: the pseudo-columns' rewriting brings aliases of its own.
    if (query || first.isAnyWord({"INSERT", "UPDATE", "DELETE"}))
        rewritePseudoColumns(statement);
    const StatementContext context = collectContext(statement);
    Adapted adapted;
    if (query) {
        rewriteLevel(statement, context);
        bool firstBlock = true;
        // The saved headings go to the first block visited only, as the first SELECT of a UNION
        // names the columns of the whole result.
        forEachSelectBlock(statement, [&](Sequence& block) {
            if (firstBlock)
                applyHeadings(block, headings);
            firstBlock = false;
        });
        // Blank headings are dropped, so this list does not line up with select-list positions: a
        // blank followed by Total leaves just Total.
        std::copy_if(headings.begin(), headings.end(), std::back_inserter(adapted.headings),
                     [](const std::string& heading) { return !heading.empty(); });
        adapted.sql = finished(statement);
    } else if (first.isWord("INSERT")) {
        adapted = adaptInsert(std::move(statement), context);
    } else if (first.isWord("UPDATE")) {
        adapted = adaptUpdate(std::move(statement), context);
    } else if (first.isWord("DELETE")) {
        adapted = adaptDelete(std::move(statement), context);
    } else if (first.isAnyWord({"CREATE", "DROP", "ALTER"})) {
        return adaptDefinition(std::move(statement));
    } else if (first.isWord("PRAGMA")) {
        return {emit(statement), Translation::Action::Other, {}};
    } else {
        unsupported("the statement " + first.upperName());
    }
    return adapted;
}

// A procedure call inside a block: SCHEMA.PKG.PROC(args) runs as SELECT SCHEMA__PKG__PROC(args).
Adapted adaptProcedureCall(const std::vector<Token>& tokens) {
    // This tree serves only to check the shape, a name alone or a name with one argument group;
    // the tokens themselves are passed on. The tokens must not be empty: translateBlock skips
    // empty statements, and CALL is taken only when something follows it.
    Sequence call = buildTree(tokens);
    const bool isCall = call.front().kind == Node::Kind::Name && !isReservedWord(call.front()) &&
                        (call.size() == 1 || (call.size() == 2 && call[1].kind == Node::Kind::Group));
    if (!isCall)
        unsupported("the PL/SQL statement beginning with " + call.front().upperName());
    std::vector<Token> select{{TokenKind::Word, "SELECT"}};
    select.insert(select.end(), tokens.begin(), tokens.end());
    // A call without parentheses gets an empty pair, since SELECT P would read P as a column and
    // not as a function.
    if (call.size() == 1)
        select.insert(select.end(), {{TokenKind::Symbol, "("}, {TokenKind::Symbol, ")"}});
    Adapted adapted = adaptStatement(select);
    // adaptStatement took the text for a query and set Read, but the SELECT is run to carry out
    // the procedure.
    adapted.action = Translation::Action::Other;
    return adapted;
}

Adapted adaptBlockStatement(const std::vector<Token>& tokens) {
    const Token& first = tokens.front();
    for (const char* word : {"INSERT", "UPDATE", "DELETE"}) {
        if (isWordToken(first, word))
            return adaptStatement(tokens);
    }
    // These words are refused by name here; otherwise a bare EXIT would go on to
    // adaptProcedureCall and be tried as a call without arguments.
    for (const char* word :
         {"BEGIN",  "DECLARE", "IF",       "LOOP",      "FOR",     "WHILE", "EXCEPTION", "RAISE",
          "RETURN", "COMMIT",  "ROLLBACK", "SAVEPOINT", "EXECUTE", "OPEN",  "FETCH",     "CLOSE",
          "GOTO",   "EXIT",    "CASE",     "SELECT",    "MERGE",   "WITH"}) {
        if (isWordToken(first, word))
            unsupported(std::string("PL/SQL ") + word + " inside a block");
    }
    return adaptProcedureCall(tokens);
}

// Cuts the block at each ";" outside parentheses and adapts the pieces in order. The tokens must
// start with BEGIN, which the loop skips by starting at 1. An error in one piece refuses the whole
// block, as nothing is returned until all are adapted.
Translation translateBlock(const std::vector<Token>& tokens) {
    // begin <statement>; ... end [label] [;]
    std::size_t end = tokens.size();
    if (end > 0 && tokens[end - 1].kind == TokenKind::Symbol && tokens[end - 1].text == ";")
        --end;
    // The last word is taken for a label only if END stands right before it, so BEGIN P; END MAIN;
    // loses first the ";" and then MAIN, leaving END last.
    if (end > 1 && tokens[end - 1].kind == TokenKind::Word && !isWordToken(tokens[end - 1], "END") &&
        isWordToken(tokens[end - 2], "END"))
        --end; // end label
    if (end < 2 || !isWordToken(tokens[end - 1], "END"))
        throw Error(6550, "PLS-00103: Encountered the end of input when expecting END");
    // From here on, end is the index of the closing END, so the loop stops before it.
    --end;

    Translation translation;
    translation.kind = Translation::Kind::Block;
    std::vector<Token> current;
    int depth = 0;
    for (std::size_t i = 1; i < end; ++i) {
        const Token& token = tokens[i];
        if (token.kind == TokenKind::Symbol && token.text == "(")
            ++depth;
        if (token.kind == TokenKind::Symbol && token.text == ")")
            --depth;
        const bool ends = depth == 0 && token.kind == TokenKind::Symbol && token.text == ";";
        if (!ends) {
            current.push_back(token);
            // Tokens that run up to END without a ";" are an error: in BEGIN P END, end is 2, and
            // P at index 1 is the last token looked at.
            if (i + 1 < end)
                continue;
            throw Error(6550,
                        "PLS-00103: Encountered END when expecting ; (a statement of the block lacks its ;)");
        }
        // Stray semicolons and the NULL statement do nothing, so they add no entry to the result.
        if (current.empty() || (current.size() == 1 && isWordToken(current[0], "NULL"))) {
            current.clear();
            continue;
        }
        Adapted adapted = adaptBlockStatement(current);
        // The three lists grow together, so one index describes the same statement in each.
        translation.statements.push_back(std::move(adapted.sql));
        translation.actions.push_back(adapted.action);
        translation.targetTables.push_back(std::move(adapted.targetTable));
        current.clear();
    }
    return translation;
}
} // namespace

Translation translateTokens(const std::vector<Token>& allTokens) {
    if (allTokens.empty())
        throw Error(900, "invalid SQL statement (empty)");
    // DECLARE and BEGIN are tested before the semicolons are dealt with, because a block needs its
    // own as separators.
    if (isWordToken(allTokens.front(), "DECLARE"))
        unsupported("PL/SQL DECLARE section");
    if (isWordToken(allTokens.front(), "BEGIN"))
        return translateBlock(allTokens);
    std::size_t end = allTokens.size();
    while (end > 0 && allTokens[end - 1].kind == TokenKind::Symbol && allTokens[end - 1].text == ";")
        --end;
    // Only a statement with a trailing ";" is copied without it: long statements are not copied whole.
    std::vector<Token> withoutSemicolons;
    if (end < allTokens.size())
        withoutSemicolons.assign(allTokens.begin(), allTokens.begin() + static_cast<std::ptrdiff_t>(end));
    const std::vector<Token>& tokens = end < allTokens.size() ? withoutSemicolons : allTokens;
    if (tokens.empty())
        throw Error(900, "invalid SQL statement (empty)");
    const Token& first = tokens.front();
    // Trailing semicolons are already gone, so one found here separates two statements, as in
    // SELECT 1 FROM DUAL; SELECT 2 FROM DUAL.
    if (std::any_of(tokens.begin(), tokens.end(),
                    [](const Token& token) { return token.kind == TokenKind::Symbol && token.text == ";"; }))
        throw Error(Error::InvalidCharacter,
                    "invalid character (;): one statement at a time, or a begin ... end; block");

    Translation translation;
    // Accepts the bare word or the word followed by WORK. Any longer form falls through to
    // adaptStatement, which refuses it.
    const bool work = tokens.size() == 1 || (tokens.size() == 2 && isWordToken(tokens[1], "WORK"));
    if (isWordToken(first, "COMMIT") && work) {
        translation.kind = Translation::Kind::Commit;
        return translation;
    }
    if (isWordToken(first, "ROLLBACK") && work) {
        translation.kind = Translation::Kind::Rollback;
        return translation;
    }
    if (isWordToken(first, "CALL") && tokens.size() > 1) {
        Adapted adapted = adaptProcedureCall({tokens.begin() + 1, tokens.end()});
        translation.kind = Translation::Kind::Block;
        translation.statements.push_back(std::move(adapted.sql));
        translation.actions.push_back(adapted.action);
        // An empty name, so that this list stays as long as the other two.
        translation.targetTables.emplace_back();
        return translation;
    }
    if (isWordToken(first, "EXPLAIN")) {
        // EXPLAIN [QUERY PLAN] statement: the plan of the adapted statement.
        const bool queryPlan =
            tokens.size() > 2 && isWordToken(tokens[1], "QUERY") && isWordToken(tokens[2], "PLAN");
        const std::vector<Token> explained(tokens.begin() + (queryPlan ? 3 : 1), tokens.end());
        Adapted adapted = adaptStatement(explained);
        translation.statements.push_back((queryPlan ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + adapted.sql);
        // Read even when an INSERT, UPDATE or DELETE is explained, and with no target table, since
        // SQLite only reports the plan and does not run the statement.
        translation.actions.push_back(Translation::Action::Read);
        translation.targetTables.emplace_back();
        return translation;
    }
    Adapted adapted = adaptStatement(tokens);
    translation.quotedAliases = std::move(adapted.headings);
    translation.statements.push_back(std::move(adapted.sql));
    translation.actions.push_back(adapted.action);
    translation.targetTables.push_back(std::move(adapted.targetTable));
    return translation;
}

} // namespace engine::dialect
