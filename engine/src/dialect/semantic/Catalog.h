#pragma once

#include <string>
#include <vector>

namespace engine::dialect {

// Oracle's type groups, as its implicit conversions and its checks of set operators and CASE see
// them. Unknown is what the pass cannot tell without the rows (a bind, a function it does not type).
enum class TypeGroup { Unknown, Null, Number, Text, Date };

struct ColumnShape {
    std::string name; // as Oracle names it: upper case unless created quoted
    TypeGroup type = TypeGroup::Unknown;
};

struct TableShape {
    std::vector<ColumnShape> columns;
};

// The tables and views the statement may name, with their columns' declared types.
class Catalog {
public:
    virtual ~Catalog() = default;
    // nullptr for a name the database does not hold: the database itself refuses it.
    virtual const TableShape* table(const std::string& physicalName) = 0;
};

// The type group of a declared column type: NUMBER, VARCHAR2(n), DATE and their kin.
TypeGroup typeOfDeclaration(const std::string& declaredType);

} // namespace engine::dialect
