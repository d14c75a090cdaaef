#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

#include <dirent.h>

// The program's path calls. Every absolute path the program opens, lists, creates, links, removes
// or changes goes through these, so that the installed backend can translate it; each one
// behaves like the C library or system call of the same meaning.
namespace platform {

[[nodiscard]] FILE* OpenStream(const std::string& path, const char* mode);
// Only a regular file, its final link not followed, never blocking (System::OpenRegularStream).
[[nodiscard]] FILE* OpenRegularStream(const std::string& path);
[[nodiscard]] int CloseStream(FILE* stream);
[[nodiscard]] int TruncateStream(FILE* stream, off_t length);
// fflush and fsync: the stream's contents are on the medium when this returns 0.
[[nodiscard]] int SyncStream(FILE* stream);
// Starts the stream's write-back without waiting for it.
[[nodiscard]] int StartWriteBack(FILE* stream);
// syncfs: everything written to the file system holding `path` is on the medium when this returns
// 0.
[[nodiscard]] int SyncFileSystem(const std::string& path);
[[nodiscard]] bool IsFatFileSystem(const std::string& path);
[[nodiscard]] int Rename(const std::string& from, const std::string& to);
[[nodiscard]] int SyncDirectory(const std::string& path);

[[nodiscard]] int Stat(const std::string& path, struct stat* info);
[[nodiscard]] int Lstat(const std::string& path, struct stat* info);
[[nodiscard]] int MakeDirectory(const std::string& path, mode_t mode);
[[nodiscard]] DIR* OpenDirectory(const std::string& path);
[[nodiscard]] int Unlink(const std::string& path);
[[nodiscard]] int Remove(const std::string& path);
// The link's target is stored as given: it is a path on the device, not translated.
[[nodiscard]] int MakeSymlink(const std::string& target, const std::string& path);
[[nodiscard]] ssize_t ReadLink(const std::string& path, char* buffer, size_t size);
[[nodiscard]] int MakeNode(const std::string& path, mode_t mode, dev_t device);
[[nodiscard]] int ChangeMode(const std::string& path, mode_t mode);

}  // namespace platform
