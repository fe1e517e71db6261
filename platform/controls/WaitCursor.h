#pragma once

namespace platform::controls {

// The database-wait cursor for as long as the guard lives, restored on every path out (an error
// included). Guards nest.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace platform::controls
