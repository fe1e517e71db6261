/*
 * Turns Oracle SQL text into a shared Translation and remembers it under the exact text, so a
 * repeated statement skips tokenizing and rewriting. On a miss, translate checks the size,
 * tokenizes, translates, adds the parameter and quoted names found in the tokens, and stores the
 * result. One mutex guards the process-wide cache and stays free while a statement is being
 * translated.
 */
#include "engine/OracleDialect.h"

#include "dialect/parse/StatementLimits.h"
#include "dialect/parse/Tokenizer.h"
#include "dialect/rewrite/StatementRewriter.h"
#include "dialect/semantic/SemanticPass.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace engine {

namespace {
struct TranslationCache {
    static constexpr std::size_t capacity = 2000;
    std::mutex mutex;
    // Keyed by the raw text, so two spellings that differ in one space take two entries. The
    // values are shared pointers: a translation a caller holds outlives its entry.
    std::unordered_map<std::string, std::shared_ptr<const Translation>> entries;
};

TranslationCache& cache() {
    static TranslationCache instance;
    return instance;
}

// Keeps the order of first use; the set keeps a statement of many names from a quadratic search.
void addUnique(std::vector<std::string>& list, std::unordered_set<std::string>& seen,
               const std::string& value) {
    if (seen.insert(value).second)
        list.push_back(value);
}

bool isSetRole(const std::vector<dialect::Token>& tokens) {
    auto isWord = [&](std::size_t i, const char* word) {
        if (i >= tokens.size() || tokens[i].kind != dialect::TokenKind::Word)
            return false;
        std::string upper = tokens[i].text;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        return upper == word;
    };
    return isWord(0, "SET") && isWord(1, "ROLE");
}
} // namespace

std::shared_ptr<const Translation> OracleDialect::translate(const std::string& oracleSql) {
    {
        // The lock ends with this block, so two threads may translate the same new text at once;
        // emplace below then keeps the first entry.
        std::lock_guard lock(cache().mutex);
        if (const auto found = cache().entries.find(oracleSql); found != cache().entries.end())
            return found->second;
    }
    dialect::checkStatementSize(oracleSql);
    const auto tokens = dialect::tokenize(oracleSql);
    if (isSetRole(tokens)) {
        // Never cached and never kept: the text holds the role's password.
        auto translation = std::make_shared<Translation>();
        translation->kind = Translation::Kind::SetRole;
        return translation;
    }
    auto translation = std::make_shared<Translation>(dialect::translateTokens(tokens));
    if (translation->kind == Translation::Kind::Statement || translation->kind == Translation::Kind::Block)
        translation->semantics =
            std::make_shared<const SemanticModel>(SemanticModel{dialect::buildTree(tokens)});
    // Seeded with the aliases translateTokens already listed, so the loop appends just the missing
    // ones.
    std::unordered_set<std::string> parameters,
        aliases(translation->quotedAliases.begin(), translation->quotedAliases.end());
    for (const auto& token : tokens) {
        if (token.kind == dialect::TokenKind::Parameter)
            addUnique(translation->parameterNames, parameters, token.text);
        else if (token.kind == dialect::TokenKind::QuotedName)
            addUnique(translation->quotedAliases, aliases, token.text);
    }
    // Runs before the store: a statement that throws here or earlier leaves no entry.
    dialect::checkBindValues(translation->parameterNames.size());
    std::lock_guard lock(cache().mutex);
    // At 2000 entries the whole map is dropped; no order of use is tracked.
    if (cache().entries.size() >= TranslationCache::capacity)
        cache().entries.clear();
    cache().entries.emplace(oracleSql, translation);
    return translation;
}

void OracleDialect::clearCache() {
    std::lock_guard lock(cache().mutex);
    cache().entries.clear();
}

} // namespace engine
