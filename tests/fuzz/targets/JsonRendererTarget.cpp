// The JSON renderer on what a row may hold: the selector picks the entry's kind, '0' to '6' from a
// text column and '7' to '=' from a number column (TO_NUMBER of the text); the rest is the value. JSON text
// or a platform::Exception (or engine::Error from the row's statement); nothing else.
#include "integration/json/JsonRowRenderer.h"
#include "integration/json/MappingTableBuilder.h"
#include "platform/core/Exception.h"
#include "platform/data/Database.h"
#include "platform/data/Query.h"

#include <engine/Error.h>
#include <engine/Settings.h>

#include "FuzzInput.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace integration::json;

namespace {

struct Row {
    platform::data::Database database;
    platform::data::Query asText;
    platform::data::Query asNumber;
};

Row& row() {
    static Row* shared = [] {
        engine::Settings::instance().set("aliases", "JSONFUZZ", scratchDatabase());
        auto* made = new Row;
        made->database.setDatabaseName(QStringLiteral("Data_Base"));
        made->database.setParams({QStringLiteral("SERVER NAME=JSONFUZZ"), QStringLiteral("USER NAME=FUZZ"),
                                  QStringLiteral("PASSWORD=fuzz")});
        made->asText.setDatabaseName(QStringLiteral("Data_Base"));
        made->asText.setSql({QStringLiteral("SELECT :valor VALOR FROM DUAL")});
        made->asNumber.setDatabaseName(QStringLiteral("Data_Base"));
        made->asNumber.setSql({QStringLiteral("SELECT TO_NUMBER(:valor) VALOR FROM DUAL")});
        return made;
    }();
    return *shared;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzInput input(data, size);
    const auto kind = static_cast<TJSONTipoCampo>(input.selector(7));
    platform::data::Query& query = input.selector(14) < 7 ? row().asText : row().asNumber;
    StringList* table = buildMappingTable({{"VALOR", kind, "valor"}}, EntryName::Column);
    try {
        query.close();
        query.paramByName(QStringLiteral("valor")).setAsString(QString::fromUtf8(input.rest()));
        query.open();
        toJsonText(renderCurrentRow(*table, query));
    } catch (const platform::Exception&) {
    } catch (const engine::Error&) {
    }
    releaseMappingTable(table);
    return 0;
}
