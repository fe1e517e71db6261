#pragma once

#include "engine/Value.h"

#include <string>

namespace engine {

// ROUND(date, fmt) and TRUNC(date, fmt) as Oracle computes them: fmt names one unit (YYYY, Q, MM,
// WW, IW, W, DD, DAY, HH, MI and their synonyms; an empty fmt is DD). The week of DAY starts on
// Sunday, as in the territories AMERICA and BRAZIL. ROUND goes to the nearer start: a year from
// 1 July, a quarter from the 16th of its second month, a month from the 16th, a week from half its
// seven days, a day from noon, an hour from its 30th minute, a minute from its 30th second.
// A format Oracle does not know is ORA-01821; elements that are no unit ORA-01899 (SS) or, more
// than one, ORA-01898 (YYYY-MM).
DateTime truncatedDate(const DateTime& date, const std::string& format);
DateTime roundedDate(const DateTime& date, const std::string& format);

} // namespace engine
