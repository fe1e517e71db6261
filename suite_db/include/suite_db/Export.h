#pragma once

// The stand-in database is one shared library used by the host, the tools and the tests: its public
// symbols are exported through this macro and everything else stays hidden. On Windows the DLL exports
// every symbol, as the engine's does (engine/Export.h).
#if defined(_WIN32)
#define SUITE_DB_EXPORT
#else
#define SUITE_DB_EXPORT __attribute__((visibility("default")))
#endif
