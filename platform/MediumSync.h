#pragma once

#include <cstdio>

// The real flushes behind both backends: what they have written reaches the medium before they
// return, so that a power cut afterwards cannot take it back.
namespace platform {

// The stream's buffer into the file, then the file's data and size onto the medium (fsync).
int SyncStreamData(FILE* stream);
// Starts the write-back of the stream's buffer and file without waiting (sync_file_range).
int StartStreamWriteBack(FILE* stream);
// Everything written to the file system holding `path` onto the medium (syncfs).
int SyncFileSystemOf(const char* path);
// Whether `path` lies on a FAT (vfat, msdos) file system.
bool IsOnFat(const char* path);
// A directory's entries onto the medium (fsync of the directory): names made, renamed or removed.
int SyncDirectoryEntries(const char* path);

}  // namespace platform
