/*
 * Opens without following a final link or blocking, confirms a regular file on the descriptor
 * itself, then wraps it in a read stream.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

FILE* OpenRegularNoFollow(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        // Set after close, which may itself change errno.
        errno = EINVAL;
        return nullptr;
    }
    FILE* stream = ::fdopen(fd, "r");
    if (stream == nullptr)
        ::close(fd);
    return stream;
}

}  // namespace platform
