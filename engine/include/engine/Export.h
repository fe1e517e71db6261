#pragma once

// The engine is one shared library used by the host and the plug-in alike: its symbols are exported
// through this macro and everything else stays hidden.
#define ENGINE_EXPORT __attribute__((visibility("default")))
