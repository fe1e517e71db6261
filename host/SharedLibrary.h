#pragma once

#include <string>

namespace host {

// A shared library loaded by path for the life of the process, as the suite's hosts load the plug-in:
// dlopen and dlsym on POSIX systems, LoadLibrary and GetProcAddress on Windows. It is never unloaded:
// Qt objects of the plug-in outlive any point where unloading would be safe.
class SharedLibrary {
public:
    explicit SharedLibrary(const std::string& path); // throws std::runtime_error with the system's reason

    // The exported function by its undecorated name; std::runtime_error naming the entry when it is missing.
    template <typename Proc> Proc entry(const char* name) const {
        return reinterpret_cast<Proc>(address(name));
    }

private:
    using Function = void (*)();
    Function address(const char* name) const;

    void* m_handle = nullptr;
};

// The folder of the running program, known before any QApplication exists.
std::string programFolder();

} // namespace host
