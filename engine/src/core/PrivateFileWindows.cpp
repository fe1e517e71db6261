/*
 * Checks and creates files meant for their owner alone, by Windows access lists. The check walks
 * the file's grants and names the accounts, other than the owner and two built-in ones, that hold
 * a read right. Creation builds a security descriptor for the current account and hands it to the
 * call that makes the file, so the file does not start with the folder's rights. Memory that
 * Windows allocates and the process token sit in unique_ptr types with matching deleters, so a
 * throw along the way releases them.
 */
#include "engine/PrivateFile.h"

#include "engine/Error.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

namespace engine {

namespace {

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};
template <typename T> using LocalPointer = std::unique_ptr<T, LocalFreeDeleter>;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Paths are UTF-8 throughout the engine; Windows takes them as UTF-16.
std::wstring widened(const std::string& text) {
    // The first call only measures, the second fills. The length has no terminator in it because
    // the size is passed explicitly; wstring supplies its own.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string narrowed(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                        nullptr, nullptr);
    return narrow;
}

// DOMAIN\name as the system shows an account, or the SID's text where no name is known.
std::string accountName(PSID sid) {
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameLength = 256;
    DWORD domainLength = 256;
    SID_NAME_USE use;
    if (LookupAccountSidW(nullptr, sid, name, &nameLength, domain, &domainLength, &use))
        return domainLength > 0 ? narrowed(std::wstring(domain) + L"\\" + name) : narrowed(name);
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return "an unknown account";
    const LocalPointer<wchar_t> owned(text);
    return narrowed(text);
}

// Accounts that read every file whatever its list says: naming them would refuse every file.
bool readsEverything(PSID sid) {
    return IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid);
}

// One of these bits is enough to make an entry a reader. The generic ones are listed because an
// entry can hold them unmapped, without FILE_READ_DATA.
constexpr DWORD ReadRights = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL | MAXIMUM_ALLOWED;

// The SID of the account this process runs as, in SDDL's text form.
std::wstring currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        throw Error(Error::Configuration, "cannot read the account this program runs as");
    const Handle ownedToken(token);
    DWORD size = 0;
    // This call is expected to fail: it only reports the size needed, as TOKEN_USER is followed by
    // a SID of variable length.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        throw Error(Error::Configuration, "cannot read the account this program runs as");
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        throw Error(Error::Configuration, "cannot read the account this program runs as");
    const LocalPointer<wchar_t> owned(text);
    return text;
}

} // namespace

std::string othersWhoMayRead(const std::string& path) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(widened(path).c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        throw Error(Error::Configuration, "cannot read the permissions of " + path);
    // owner and dacl point into the descriptor, so this must live until the loop below is done
    // with them.
    const LocalPointer<void> ownedDescriptor(descriptor);
    if (dacl == nullptr) // no list at all lets everybody in
        return "Everyone";
    std::string others;
    // A list that lets the owner, the local system and DOMAIN\clerks read yields "DOMAIN\clerks".
    // Further accounts are joined with ", ", and an empty result means that no other account was
    // found.
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(dacl, index, &entry))
            continue;
        // Entries of different types share this header, so the type is tested before the cast to
        // ACCESS_ALLOWED_ACE. An inherit-only entry applies to children, not to this object.
        const auto* header = static_cast<ACE_HEADER*>(entry);
        // Denials only narrow what the grants give: reading the grants alone never passes an open file.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0)
            continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if ((allowed->Mask & ReadRights) == 0 || (owner != nullptr && EqualSid(sid, owner)) ||
            readsEverything(sid))
            continue;
        others += (others.empty() ? "" : ", ") + accountName(sid);
    }
    return others;
}

std::string commandToMakePrivate(const std::string& path) {
    // /inheritance:r drops inherited entries and /grant:r replaces the user's earlier grants; the
    // command shell fills in %USERNAME%.
    return "icacls \"" + path + "\" /inheritance:r /grant:r \"%USERNAME%:F\"";
}

void createPrivateFile(const std::string& path, const std::string& text) {
    // A protected list (no entries inherited from the folder) with one entry: the current account.
    const std::wstring sddl = L"D:P(A;;FA;;;" + currentUserSid() + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        throw Error(Error::Configuration, "cannot create " + path);
    const LocalPointer<void> ownedDescriptor(descriptor);
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const std::wstring widePath = widened(path);
    // CREATE_NEW fails on an existing file, whose own list would otherwise stay in force, and
    // share mode 0 keeps others from opening it during the write.
    HANDLE file = CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw Error(Error::Configuration, "cannot create " + path);
    DWORD written = 0;
    const bool complete = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                          written == text.size();
    // Closed by hand, not through Handle, because the result counts and because the file must be
    // closed before DeleteFileW: share mode 0 would refuse the deletion.
    const bool closed = CloseHandle(file);
    if (!complete || !closed) {
        DeleteFileW(widePath.c_str());
        throw Error(Error::Configuration, "cannot write " + path);
    }
}

} // namespace engine
