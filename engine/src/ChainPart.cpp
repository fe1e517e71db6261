/*
 * Packs the arguments of one SQL call into a heap object that travels through SQLite as a typed
 * pointer, and unpacks such objects again. chainPartFunction duplicates its operands into a
 * ChainPart, and chainOperands gives them back in order. The part function reads its own arguments
 * through chainOperands too, so a part handed to another part is flattened.
 */
#include "ChainPart.h"

#include "engine/Error.h"

#include "SqlValues.h"

#include <memory>

namespace engine {

namespace {
// The pointer type SQLite checks before it hands a part to another function: a part cannot be
// forged from SQL, and reads as NULL anywhere else.
constexpr const char* partType = "orvan_chain_part";

struct ChainPart {
    std::vector<sqlite3_value*> values;

    ChainPart() = default;
    ChainPart(const ChainPart&) = delete;
    ChainPart& operator=(const ChainPart&) = delete;
    // Each entry came from sqlite3_value_dup and needs its own free. Copying is deleted because
    // two parts with the same pointers would free them twice.
    ~ChainPart() {
        for (sqlite3_value* value : values)
            sqlite3_value_free(value);
    }
};

const ChainPart* partOf(sqlite3_value* value) {
    return static_cast<const ChainPart*>(sqlite3_value_pointer(value, partType));
}

void freePart(void* part) {
    delete static_cast<ChainPart*>(part);
}

void chainPartFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    sqlvalues::guarded(context, [&] {
        auto part = std::make_unique<ChainPart>();
        for (sqlite3_value* value : chainOperands(argc, argv)) {
            // SQLite's argument values last only for this call; the part outlives it, so it needs
            // duplicates.
            sqlite3_value* copy = sqlite3_value_dup(value);
            if (!copy)
                throw Error(4030, "out of process memory (a long operator chain)");
            part->values.push_back(copy);
        }
        // From release() on SQLite owns the part and ends it through freePart.
        sqlite3_result_pointer(context, part.release(), partType, freePart);
    });
}
} // namespace

std::vector<sqlite3_value*> chainOperands(int argc, sqlite3_value** argv) {
    std::vector<sqlite3_value*> operands;
    operands.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        if (const ChainPart* part = partOf(argv[i]))
            operands.insert(operands.end(), part->values.begin(), part->values.end());
        else
            operands.push_back(argv[i]);
    }
    return operands;
}

void registerChainPart(sqlite3* db) {
    if (sqlite3_create_function_v2(db, "orvan_chain_part", -1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   chainPartFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error(Error::Internal, "cannot register the SQL function orvan_chain_part");
}

} // namespace engine
