#pragma once

#include <string>

namespace suite_db {

// The text of one of the stand-in's SQL scripts compiled into the library (suite_db/sql/NAME).
std::string sqlResource(const std::string& name);

} // namespace suite_db
