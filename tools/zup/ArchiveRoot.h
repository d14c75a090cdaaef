#pragma once

#include <string>
#include <vector>

#include "tools/zup/RootItem.h"

namespace zup {

// The objects of a tar archive (plain, gzip, xz, zstd or bzip2, told by its content) as a root
// file system, read without any privilege: regular files are copied out to a private folder
// under TMPDIR, removed when this goes; everything else is taken from the archive's headers. A
// hard link becomes a regular file with the contents of the file it links to, as on disk.
class ArchiveRoot {
public:
    ArchiveRoot() = default;
    ArchiveRoot(const ArchiveRoot&) = delete;
    ArchiveRoot& operator=(const ArchiveRoot&) = delete;
    ~ArchiveRoot();

    // Whether the file starts like an archive this can read.
    static bool IsArchive(const std::string& path);
    // Reads the archive; false, having said why on standard error, when it cannot be read whole
    // or holds a name that would leave the root.
    bool Read(const std::string& path, std::vector<RootItem>* items);
    // Whether an entry gave an owner other than root.
    bool OtherOwners() const { return otherOwners_; }

private:
    std::string folder_;
    bool otherOwners_ = false;
};

}  // namespace zup
