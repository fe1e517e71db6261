/*
 * Loads a shared library, finds its functions by name and tells which folder the program runs
 * from, once for Windows and once for systems with dlopen. In both variants the constructor leaves
 * a handle that address then searches, and either step throws a runtime_error when it fails. The
 * library stays loaded until the process ends, so function addresses taken from it remain valid.
 */
#include "host/SharedLibrary.h"

#include <filesystem>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {

#if defined(_WIN32)

namespace {

std::string systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // A code without a system text still gives a message, such as "error 126".
    std::wstring message = length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    // FormatMessageW allocated the text itself, and the caller has to free it with LocalFree.
    LocalFree(text);
    // System messages usually end in a line break, which would split the error text built around
    // them.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return std::filesystem::path(message).string();
}

} // namespace

SharedLibrary::SharedLibrary(const std::string& path) {
    // The path's bytes are read as UTF-8, not in the system's code page, so accented folder names
    // survive.
    const std::wstring widePath = std::filesystem::path(std::u8string(path.begin(), path.end())).wstring();
    // The DLL's own folder first for the DLLs it needs (Qt's, the engine's), as it is for a program.
    HMODULE module = LoadLibraryExW(widePath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr)
        throw std::runtime_error("cannot load the plug-in " + path + ": " + systemMessage(GetLastError()));
    // Pinned: no FreeLibrary, however called, unloads it before the process ends.
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, widePath.c_str(), &pinned);
    m_handle = module;
}

SharedLibrary::Function SharedLibrary::address(const char* name) const {
    const FARPROC found = GetProcAddress(static_cast<HMODULE>(m_handle), name);
    if (found == nullptr)
        throw std::runtime_error(std::string("the plug-in has no entry ") + name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

std::string programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A buffer that is too small is filled and its full size returned, so only a smaller
        // length means the whole path fitted. Otherwise the buffer doubles, from 260 to 520
        // characters and on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::u8string folder = std::filesystem::path(path).parent_path().u8string();
    return std::string(folder.begin(), folder.end());
}

#else

SharedLibrary::SharedLibrary(const std::string& path) {
    // RTLD_NOW resolves the library's undefined symbols at once, so a missing one fails here and
    // not at a later call.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE);
    if (m_handle == nullptr)
        throw std::runtime_error("cannot load the plug-in: " + std::string(dlerror()));
}

SharedLibrary::Function SharedLibrary::address(const char* name) const {
    void* found = dlsym(m_handle, name);
    if (found == nullptr)
        throw std::runtime_error(std::string("the plug-in has no entry ") + name);
    return reinterpret_cast<Function>(found);
}

std::string programFolder() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

#endif

} // namespace host
