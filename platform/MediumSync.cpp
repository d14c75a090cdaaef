/*
 * Carries the file layer's flush requests onto the host's fsync, sync_file_range, syncfs and
 * statfs calls.
 */
#include "platform/MediumSync.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int SyncStreamData(FILE* stream) {
    // The stdio buffer must reach the file first, or fsync would miss the last writes.
    if (std::fflush(stream) != 0)
        return -1;
    return ::fsync(fileno(stream));
}

int StartStreamWriteBack(FILE* stream) {
    if (std::fflush(stream) != 0)
        return -1;
    // Offset 0 with length 0 covers the whole file to its end.
    return ::sync_file_range(fileno(stream), 0, 0, SYNC_FILE_RANGE_WRITE);
}

int SyncFileSystemOf(const char* path) {
    // O_CLOEXEC keeps the descriptor out of spawned shell commands.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int result = ::syncfs(fd);
    // errno is saved across close so that the caller sees why the sync failed.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return result;
}

bool IsOnFat(const char* path) {
    struct statfs info {};
    // A failing statfs counts as not FAT.
    return ::statfs(path, &info) == 0 && info.f_type == MSDOS_SUPER_MAGIC;
}

int SyncDirectoryEntries(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int result = ::fsync(fd);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return result;
}

}  // namespace platform
