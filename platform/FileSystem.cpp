/*
 * Routes the program's file calls to the System backend returned by Current(). Stream, sync,
 * rename and FAT calls are handed to the backend whole. The path calls here first translate the
 * device path through the backend, then make the host's own system call on the result. Followed
 * resolves a final symbolic link during translation; NotFollowed leaves it in place.
 */
#include "platform/FileSystem.h"

#include <unistd.h>

#include "platform/System.h"

namespace platform {

namespace {
// Link targets are device paths (see MakeSymlink), so a final link is resolved here, inside the
// root, rather than by the host call that receives the result.
std::string Followed(const std::string& path) {
    return Current().Translate(path, true);
}
std::string NotFollowed(const std::string& path) {
    return Current().Translate(path, false);
}
}  // namespace

FILE* OpenStream(const std::string& path, const char* mode) {
    return Current().OpenStream(path.c_str(), mode);
}

FILE* OpenRegularStream(const std::string& path) {
    return Current().OpenRegularStream(path.c_str());
}

int CloseStream(FILE* stream) {
    return Current().CloseStream(stream);
}

// No path is involved, so no backend is needed: ftruncate works on the descriptor under the
// stream.
int TruncateStream(FILE* stream, off_t length) {
    return ::ftruncate(fileno(stream), length);
}

int SyncStream(FILE* stream) {
    return Current().SyncStream(stream);
}

int StartWriteBack(FILE* stream) {
    return Current().StartWriteBack(stream);
}

int SyncFileSystem(const std::string& path) {
    return Current().SyncFileSystem(path.c_str());
}

bool IsFatFileSystem(const std::string& path) {
    return Current().IsFatFileSystem(path.c_str());
}

int Rename(const std::string& from, const std::string& to) {
    return Current().Rename(from.c_str(), to.c_str());
}

int SyncDirectory(const std::string& path) {
    return Current().SyncDirectory(path.c_str());
}

int Stat(const std::string& path, struct stat* info) {
    return ::stat(Followed(path).c_str(), info);
}

// NotFollowed serves the calls that act on the last name itself. lstat of a link describes the
// link, and unlink or remove takes away only the link.
int Lstat(const std::string& path, struct stat* info) {
    return ::lstat(NotFollowed(path).c_str(), info);
}

int MakeDirectory(const std::string& path, mode_t mode) {
    return ::mkdir(NotFollowed(path).c_str(), mode);
}

DIR* OpenDirectory(const std::string& path) {
    return ::opendir(Followed(path).c_str());
}

int Unlink(const std::string& path) {
    return ::unlink(NotFollowed(path).c_str());
}

int Remove(const std::string& path) {
    return ::remove(NotFollowed(path).c_str());
}

int MakeSymlink(const std::string& target, const std::string& path) {
    return ::symlink(target.c_str(), NotFollowed(path).c_str());
}

ssize_t ReadLink(const std::string& path, char* buffer, size_t size) {
    return ::readlink(NotFollowed(path).c_str(), buffer, size);
}

int MakeNode(const std::string& path, mode_t mode, dev_t device) {
    return ::mknod(NotFollowed(path).c_str(), mode, device);
}

int ChangeMode(const std::string& path, mode_t mode) {
    return ::chmod(Followed(path).c_str(), mode);
}

}  // namespace platform
