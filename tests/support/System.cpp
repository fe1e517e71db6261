/*
 * Gives the tests one set of system helpers for Windows and POSIX: environment variables, file
 * access, running programs and temporary folders. Each platform branch defines quoted, runCommand,
 * executable and NullDevice under the same names, and the shared functions at the end build their
 * command lines from these. A change to one of the four in one branch therefore needs its
 * counterpart in the other.
 */
#include "System.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

#if defined(_WIN32)
#include <engine/PrivateFile.h>

#include <windows.h>

#include <fstream>
#include <iterator>

#include <aclapi.h>
#include <sddl.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#endif

namespace test_system {

#if defined(_WIN32)

namespace {

// Going through u8string makes the bytes be read as UTF-8; a plain char string would be read in
// the system's code page.
std::wstring widened(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
}

// Replaces the file's access list by the SDDL entries given, OW standing for the file's owner.
void setAccessList(const std::string& path, const std::wstring& entries) {
    const std::wstring widePath = widened(path);
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR current = nullptr;
    // On success owner points into the block returned in current, so that block may be freed only
    // after the owner has been converted to text.
    if (GetNamedSecurityInfoW(widePath.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                              nullptr, nullptr, &current) != ERROR_SUCCESS)
        throw std::runtime_error("cannot read the owner of " + path);
    wchar_t* ownerText = nullptr;
    ConvertSidToStringSidW(owner, &ownerText);
    // "D:" begins the access list and "P" protects it from entries inherited from the folder.
    std::wstring sddl = L"D:P" + entries;
    // Puts the real SID in place of each OW: "(A;;FA;;;OW)" becomes "(A;;FA;;;S-1-...)". The loop
    // ends because a SID never contains ";OW)".
    for (size_t at; (at = sddl.find(L";OW)")) != std::wstring::npos;)
        sddl.replace(at, 4, L";" + std::wstring(ownerText) + L")");
    LocalFree(ownerText);
    LocalFree(current);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    // dacl points into descriptor, which must therefore stay allocated until the list has been
    // applied.
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    const DWORD result = SetNamedSecurityInfoW(
        const_cast<wchar_t*>(widePath.c_str()), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
    LocalFree(descriptor);
    if (result != ERROR_SUCCESS)
        throw std::runtime_error("cannot set the access list of " + path);
}

// One argument as the C run-time splits a command line: quoted, a quote escaped with a backslash, and
// the backslashes before a quote doubled.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    size_t backslashes = 0;
    for (const char c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows what they mean. One before a
        // quote becomes 2 * 1 + 1 = 3, two for itself and one to escape the quote; one before a
        // letter stays single.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Backslashes at the end stand before the closing quote, so they are doubled, or the last
    // would escape it.
    return out.append(2 * backslashes, '\\') + "\"";
}

// cmd.exe drops the outer quotes of a line that starts with one: the whole line is quoted once more.
int runCommand(const std::string& command) {
    return std::system(("\"" + command + "\"").c_str());
}

std::string executable(const std::string& program) {
    return program + ".exe";
}

constexpr const char* NullDevice = "NUL";

} // namespace

void setEnvironment(const std::string& name, const std::string& value) {
    // An empty value removes the variable on Windows, so a variable that is set but empty cannot
    // be made this way.
    _putenv_s(name.c_str(), value.c_str());
}

void unsetEnvironment(const std::string& name) {
    _putenv_s(name.c_str(), "");
}

std::string programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // When the buffer is too short the name is cut and the returned length equals the buffer
        // size, so only a smaller length means the whole path fitted. The buffer grows from 260 to
        // 520, 1040 and so on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::u8string folder = std::filesystem::path(path).parent_path().u8string();
    return std::string(folder.begin(), folder.end());
}

// Made anew with the owner's entry alone: Wine keeps a file's list in its POSIX mode, to which a
// narrower list set later does not carry, while a list given at creation does.
void makePrivate(const std::string& path) {
    std::ifstream file(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    // Windows does not normally delete a file that is still open through such a stream, so it is
    // closed first; its content is already in text.
    file.close();
    std::filesystem::remove(std::filesystem::path(std::u8string(path.begin(), path.end())));
    engine::createPrivateFile(path, text);
}

void makeReadableByOthers(const std::string& path) {
    // FA grants the owner full access, and FR lets WD, which is everyone, read.
    setAccessList(path, L"(A;;FA;;;OW)(A;;FR;;;WD)");
}

#else

void setEnvironment(const std::string& name, const std::string& value) {
    // The final 1 replaces a value that is already set.
    setenv(name.c_str(), value.c_str(), 1);
}

void unsetEnvironment(const std::string& name) {
    unsetenv(name.c_str());
}

std::string programFolder() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

namespace {

// Nothing is special to the shell between single quotes except the quote itself, which is written
// by closing, escaping and reopening: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int runCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    // Only a normal end carries an exit code; a program killed by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string executable(const std::string& program) {
    return program;
}

constexpr const char* NullDevice = "/dev/null";

} // namespace

void makePrivate(const std::string& path) {
    chmod(path.c_str(), 0600);
}

void makeReadableByOthers(const std::string& path) {
    chmod(path.c_str(), 0644);
}

#endif

// input, output and errors are paths of files that the shell connects to the program's standard
// streams. Each argument is quoted separately and so arrives as one, blanks included.
int runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& input, const std::string& output, const std::string& errors) {
    std::string command = quoted(executable(program));
    for (const auto& argument : arguments)
        command.append(1, ' ').append(quoted(argument));
    command.append(" < ").append(quoted(input)).append(" > ").append(quoted(output));
    return runCommand(command.append(" 2> ").append(quoted(errors)));
}

// Unlike in runProgram, the arguments are one string handed to the shell as it is, so the caller
// quotes what needs it.
int runQuietly(const std::string& program, const std::string& arguments) {
    return runCommand(quoted(executable(program)) + " " + arguments + " <" + NullDevice + " >" + NullDevice +
                      " 2>" + NullDevice);
}

std::string makeTemporaryFolder(const std::string& prefix) {
    std::random_device device;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A name already in use costs one attempt and a new number is drawn; after 100 attempts
        // the function throws.
        const auto folder = base / (prefix + std::to_string(device()));
        // create_directory is false for a folder that exists: another run's, never taken over.
        if (std::filesystem::create_directory(folder)) {
            // Takes access away from group and others on POSIX. Deleting the folder is left to the
            // caller.
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            return folder.string();
        }
    }
    throw std::runtime_error("cannot create a temporary folder under " + base.string());
}

} // namespace test_system
