/*
 * Builds a mapping table from rows written in code and later frees it with its entries. Both
 * halves belong together: the list holds untyped pointers it does not own, so only the release
 * knows that each is a TDeDadosParaJSON.
 */
#include "integration/json/MappingTableBuilder.h"

namespace integration::json {

StringList* buildMappingTable(std::initializer_list<MappingRow> rows, EntryName entryName) {
    auto* table = new StringList;
    for (const MappingRow& row : rows) {
        const QString column = QString::fromUtf8(row.column);
        const QString key = QString::fromUtf8(row.key);
        // Key mode drops the row's column text and leaves both names in the entry empty.
        if (entryName == EntryName::Column)
            table->add(column, new TDeDadosParaJSON(column, key, row.kind));
        else
            table->add(key, new TDeDadosParaJSON(QString(), QString(), row.kind));
    }
    return table;
}

void releaseMappingTable(StringList*& table) noexcept {
    if (!table)
        return;
    for (int i = 0; i < table->count(); ++i) {
        try {
            delete static_cast<TDeDadosParaJSON*>(table->objects(i));
        } catch (...) {
            // Unloading goes on whatever one entry does: the remaining entries must still be freed.
        }
    }
    // The caller's variable is cleared before the list goes, so it never points at freed memory.
    StringList* list = table;
    table = nullptr;
    delete list;
}

} // namespace integration::json
