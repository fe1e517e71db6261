#pragma once

#include "integration/json/StringList.h"
#include "integration/json/UDeDadosParaJSON.h"

#include <initializer_list>

namespace integration::json {

// One row of a mapping table as the tables are written down: column, kind, JSON key.
struct MappingRow {
    const char* column;
    TJSONTipoCampo kind;
    const char* key;
};

// Which of the row's texts names the entry in the list: the column in most tables, the JSON key in
// the three registration tables (whose entries carry only the kind).
enum class EntryName { Column, Key };

// Creates the list of one table and its entries, in the rows' order.
StringList* buildMappingTable(std::initializer_list<MappingRow> rows, EntryName entryName);

// Frees every entry and then the list, and clears the variable; a table already released is skipped.
// A failure while freeing one entry does not stop the walk.
void releaseMappingTable(StringList*& table) noexcept;

} // namespace integration::json
