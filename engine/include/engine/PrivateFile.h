#pragma once

#include "engine/Export.h"

#include <string>

namespace engine {

// Files that hold secrets must be readable by their owner alone. On POSIX systems that is the file's
// mode (no bit for group or others); on Windows its access-control list (no entry that lets anyone read
// it but the owner, the local system and the administrators, who can read every file anyway).

// Who besides the owner may read the file, as an error message names them ("group or others",
// "Everyone, BUILTIN\Users"); empty when nobody else may. Error(Configuration) when the file's
// permissions cannot be read.
ENGINE_EXPORT std::string othersWhoMayRead(const std::string& path);

// The command that leaves the file to its owner alone, for error messages.
ENGINE_EXPORT std::string commandToMakePrivate(const std::string& path);

// Creates a new file with the text, readable and writable by its owner alone from the first moment:
// a secret is never readable by others, not even for a moment. Error(Configuration) when the file
// exists already or cannot be written; a half-written file is removed.
ENGINE_EXPORT void createPrivateFile(const std::string& path, const std::string& text);

} // namespace engine
