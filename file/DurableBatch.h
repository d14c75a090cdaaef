#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/FileC.h"

namespace file {

// Files written beside their final names (a large one's write-back already started) put in place
// together, so that after a power cut every final name holds its old or its new contents: first
// the data of all of them reaches the medium (one wait per file system), then they are renamed,
// then the names reach the medium (one more wait). A few waits for many files instead of one per
// file.
//
// On FAT a file renamed over another is on the medium only once its directory entry is, and the
// old file's clusters are freed in the allocation table as soon as its last user lets go: written
// first, they would leave the name pointing at free clusters. The old file is therefore kept open
// until the directory (the temporary entry gone) and then the new entry are on the medium.
//
// The work can be done in steps, one per pass of the main loop. Whatever has not been renamed
// when the batch is abandoned (or destroyed) is removed.
//
// Between batches the names may wait (DeferNames): a name not yet on the medium shows its old
// file after a cut, which is allowed, and the next batch's wait for its data puts them there
// too. Not on FAT, where the old files' clusters wait for the names. Settled says when nothing
// is owed any more.
class DurableBatch {
public:
    DurableBatch(size_t maxFiles, uint64_t maxBytes);
    ~DurableBatch();
    DurableBatch(const DurableBatch&) = delete;
    DurableBatch& operator=(const DurableBatch&) = delete;

    // A whole file closed at its temporary name, to be renamed to its final name.
    void Add(const std::string& tempPath, const std::string& finalPath, uint64_t bytes);
    bool Empty() const { return files.empty(); }
    // Nothing waits beside its name, and every name renamed is on the medium.
    bool Settled() const { return files.empty() && owed.empty(); }
    // Whether the next batch put in place may leave its names for later (on media other than FAT).
    void DeferNames(bool defer) { deferNames = defer; }
    // As many files or bytes as a batch may hold before it must be put in place.
    bool Full() const { return files.size() >= maxFiles || bytes >= maxBytes; }
    // Whether `path` is a final name still pending, lies beneath one, or has one beneath it:
    // what stands there now is not what will.
    bool Touches(const std::string& path) const;
    // Whether `path` is exactly a final name still pending.
    bool Holds(const std::string& path) const;

    // Does the next part of the work: 1 when every file is in place and on the medium, or only its
    // names are left for later (the batch is empty again), 0 when there is more to do, -1 on a
    // failure (the rest is abandoned; the names already renamed keep their new contents).
    int Step();
    // All the remaining steps at once, names included; false on a failure.
    bool Finish();
    // Removes the files not yet renamed.
    void Abandon();

private:
    struct Pending {
        std::string temp;
        std::string final;
        size_t medium;
    };
    // A file system the batch writes to: where to ask for it, and whether it is FAT.
    struct Medium {
        dev_t device;
        std::string folder;
        bool fat;
    };

    int SyncData();
    int RenameAll();
    int SyncNames();
    int SyncOwed();
    size_t MediumOf(const std::string& tempPath, const std::string& folder);
    void Clear();

    size_t maxFiles;
    uint64_t maxBytes;
    uint64_t bytes = 0;
    std::vector<Pending> files;
    std::vector<Medium> media;
    // The folder of the file added last and its medium: the next file in it needs no look-up.
    std::string lastFolder;
    size_t lastMedium = 0;
    // Folders on FAT where files were renamed.
    std::vector<std::string> fatFolders;
    // The old files replaced on FAT, kept open until their successors' names are on the medium.
    std::vector<std::unique_ptr<FileC>> held;
    size_t renamed = 0;
    bool deferNames = false;
    // Media whose renames are not yet on them: a folder on each, and its device.
    std::vector<Medium> owed;
    enum class Phase { kData, kRename, kNames } phase = Phase::kData;
};

}  // namespace file
