// Dates and numbers through their format masks, as a statement gives them to the engine:
//   selector 0  TO_DATE(value, mask), shown back through the same mask
//            1  TO_CHAR of a fixed date through the mask
//            2  TO_CHAR(TO_NUMBER(value), mask)
//            3  TO_NUMBER(value, mask)
// the value on the first line, the mask on the rest. An answer or engine::Error; nothing else.
#include <engine/Connection.h>
#include <engine/Error.h>

#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
const char* const statements[] = {
    "SELECT TO_CHAR(TO_DATE(:valor, :mascara), :mascara) FROM DUAL",
    ("SELECT TO_CHAR(TO_DATE('2024-02-29 23:59:58', 'YYYY-MM-DD HH24:MI:SS') + LENGTH(:valor), :mascara) "
     "FROM DUAL"),
    "SELECT TO_CHAR(TO_NUMBER(:valor), :mascara) FROM DUAL",
    "SELECT TO_NUMBER(:valor, :mascara) FROM DUAL",
};

engine::Connection& connection() {
    static engine::Connection session = engine::Connection::open(scratchDatabase(), "fuzz", "fuzz");
    return session;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput input(data, size);
    engine::Params params;
    params.set("valor", input.first()).set("mascara", input.second());
    try {
        connection().fetchAll(statements[input.selector(4)], params);
    } catch (const engine::Error&) {
    }
    return 0;
}
