#pragma once

#include "nls/NlsFormats.h"

#include "engine/Value.h"

#include <string>

namespace engine {

// TO_CHAR(date, mask) and TO_DATE(text, mask) with Oracle's elements: YYYY, RRRR, YY, RR, MONTH,
// MON, MM, DDD, DD, D, DAY, DY, Q, WW, IW, W, HH24, HH12 (also HH), MI, SS, AM/PM, A.M./P.M., FM,
// "quoted text" and punctuation. Names follow the session's date language and the case of the
// element. Any other element is refused naming it; Q, WW, IW and W only print (ORA-01820 in TO_DATE).
std::string formatDate(const DateTime& date, const std::string& mask, const NlsSettings& nls);

// Fields the text leaves out take Oracle's defaults: this year and month of `today()` (asked only
// then, and for the century of YY), day 1, midnight.
DateTime parseDate(const std::string& text, const std::string& mask, const NlsSettings& nls,
                   DateTime (*today)());

// Day of the week, Sunday 0 (the first day of the week in AMERICA and BRAZIL).
int weekdayOf(const DateTime& date);
int daysInMonth(int year, int month);

} // namespace engine
