#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The framework's ordinary error, raised by screens and the platform layer with an operator text.
// Database errors arrive as engine::Error; both are std::exception, which is what the handlers catch.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message)
        : std::runtime_error(message) {}
};

// The silent abort: stops the current handler quietly; the application's guard drops it without
// calling the exception handler.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace platform
