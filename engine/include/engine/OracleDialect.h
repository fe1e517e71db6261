#pragma once

#include "engine/Export.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SemanticModel; // the statement as the stand-in's checks of names, groups and types read it

// The Oracle-dialect text of one call adapted to SQLite: one statement, or the statements of an
// anonymous begin ... end; block in order. Translations are cached by their Oracle text.
struct ENGINE_EXPORT Translation {
    enum class Kind { Statement, Block, SetRole, Commit, Rollback };
    enum class Action { Read, Insert, Update, Delete, Other };

    Kind kind = Kind::Statement;
    std::vector<std::string> statements;     // SQLite text
    std::vector<Action> actions;             // one per statement: what it writes (for error texts)
    std::vector<std::string> targetTables;   // one per statement: the table written, Oracle name
    std::vector<std::string> parameterNames; // upper-case, in order of first use
    std::vector<std::string> quotedAliases;  // result names Oracle keeps as written
    // Checked against the tables of the database that runs it: the checks depend on its schema.
    std::shared_ptr<const SemanticModel> semantics;
};

class ENGINE_EXPORT OracleDialect {
public:
    // Throws Error(UnsupportedSyntax, "... <construct> ...") for text it cannot adapt faithfully.
    // SET ROLE comes back as Kind::SetRole with no statements, and is never cached: its text
    // carries a password.
    static std::shared_ptr<const Translation> translate(const std::string& oracleSql);
    static void clearCache();
};

} // namespace engine
