/*
 * Checks and creates files meant for their owner alone, by POSIX mode bits.
 */
#include "engine/PrivateFile.h"

#include "engine/Error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

std::string othersWhoMayRead(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw Error(Error::Configuration, "cannot read the permissions of " + path);
    // Write and execute bits count as well as read: 0640 and 0610 both give "group or others",
    // 0600 gives an empty string.
    return (status.st_mode & (S_IRWXG | S_IRWXO)) != 0 ? "group or others" : "";
}

std::string commandToMakePrivate(const std::string&) {
    return "chmod 600";
}

void createPrivateFile(const std::string& path, const std::string& text) {
    // The mode applies from creation, so the text is not open to others even briefly; O_EXCL
    // refuses an existing file, which would keep its own mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error(Error::Configuration, "cannot create " + path);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = ::close(fd) == 0;
    // A short write or a failed close counts as failure, and the partial file is removed so that
    // O_EXCL does not block the next attempt.
    if (!written || !closed) {
        ::unlink(path.c_str());
        throw Error(Error::Configuration, "cannot write " + path);
    }
}

} // namespace engine
