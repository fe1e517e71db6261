#pragma once

// The stand-in database is one shared library used by the host, the tools and the tests: its public
// symbols are exported through this macro and everything else stays hidden.
#define SUITE_DB_EXPORT __attribute__((visibility("default")))
