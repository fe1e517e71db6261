#pragma once

// What happens at the library's boundary between the entries: load, exit, and the state that
// tells a call in order from one out of order.
namespace orvan::library {

void runLoadSequence() noexcept;
void runExitSequence();

// Throws a clear error when the library cannot take this call (LibExit done, or load failed).
void requireUsable(const char* entry);

// The application-wide exception handler of the library (DBSync installs it, LibExit removes it).
void installExceptionHandler();
void removeExceptionHandler();

} // namespace orvan::library
