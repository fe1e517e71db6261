/*
 * Packs a run of operands into one SQLite pointer value and unpacks such values again, so that a
 * long chain reads as one flat list. The SQL function copies its arguments into a part that SQLite
 * then owns; ChainOperands recognises parts among a call's arguments and puts their contents in
 * place. The function reads its own arguments through ChainOperands as well, so a part never holds
 * another part.
 */
#include "functions/ChainPart.h"

#include "engine/Error.h"

#include "numbers/SqlValues.h"

#include <algorithm>
#include <memory>

namespace engine {

namespace {
// The pointer type SQLite checks before it hands a part to another function: a part cannot be
// forged from SQL, and reads as NULL anywhere else.
constexpr const char* partType = "orvan_chain_part";

// Owns its copies and frees them once; copying is deleted because two parts would free the same
// values.
struct ChainPart {
    std::vector<sqlite3_value*> values;

    ChainPart() = default;
    ChainPart(const ChainPart&) = delete;
    ChainPart& operator=(const ChainPart&) = delete;
    ~ChainPart() {
        for (sqlite3_value* value : values)
            sqlite3_value_free(value);
    }
};

// Null for an ordinary argument, which is how the callers tell the two apart.
const ChainPart* partOf(sqlite3_value* value) {
    return static_cast<const ChainPart*>(sqlite3_value_pointer(value, partType));
}

void freePart(void* part) {
    delete static_cast<ChainPart*>(part);
}

void chainPartFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    sqlvalues::guarded(context, [&] {
        auto part = std::make_unique<ChainPart>();
        // Nested parts are opened here because sqlite3_value_dup turns a pointer value into NULL,
        // which would lose their operands.
        for (sqlite3_value* value : ChainOperands(argc, argv)) {
            sqlite3_value* copy = sqlite3_value_dup(value);
            // The part's destructor frees the copies already made when this throws.
            if (!copy)
                throw Error(4030, "out of process memory (a long operator chain)");
            part->values.push_back(copy);
        }
        // Ownership passes to SQLite, which calls freePart when it is done with the value.
        sqlite3_result_pointer(context, part.release(), partType, freePart);
    });
}
} // namespace

ChainOperands::ChainOperands(int argc, sqlite3_value** argv)
    : m_values(argv)
    , m_size(static_cast<std::size_t>(argc)) {
    if (std::none_of(argv, argv + argc, [](sqlite3_value* value) { return partOf(value) != nullptr; }))
        return;
    m_gathered.reserve(m_size);
    for (int i = 0; i < argc; ++i) {
        if (const ChainPart* part = partOf(argv[i]))
            m_gathered.insert(m_gathered.end(), part->values.begin(), part->values.end());
        else
            m_gathered.push_back(argv[i]);
    }
    // Set only after the last insertion, since a growing vector moves its elements.
    m_values = m_gathered.data();
    m_size = m_gathered.size();
}

void registerChainPart(sqlite3* db) {
    if (sqlite3_create_function_v2(db, "orvan_chain_part", -1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   chainPartFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error(Error::Internal, "cannot register the SQL function orvan_chain_part");
}

} // namespace engine
