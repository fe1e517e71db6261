#pragma once

#include "engine/OracleDialect.h"

#include "dialect/parse/Tokenizer.h"

#include <vector>

namespace engine::dialect {

// Adapts the tokens of one Oracle call: a single statement, COMMIT / ROLLBACK, or an anonymous
// begin ... end; block whose statements run in order (procedure calls become SELECTs of the
// procedure's function).
Translation translateTokens(const std::vector<Token>& tokens);

} // namespace engine::dialect
