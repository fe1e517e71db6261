#pragma once

// The engine is one shared library used by the host and the plug-in alike: its symbols are exported
// through this macro and everything else stays hidden. A Windows DLL that marks nothing for export
// exports every symbol, which MinGW's linker then imports by name: the same list of symbols as on ELF,
// without a dllimport that the engine's own sources would have to tell apart.
#if defined(_WIN32)
#define ENGINE_EXPORT
#else
#define ENGINE_EXPORT __attribute__((visibility("default")))
#endif
