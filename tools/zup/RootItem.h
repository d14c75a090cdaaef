#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace zup {

// One object of the root file system a bundle is made of, wherever it was found: a tree on
// disk, a tar archive or a device table.
struct RootItem {
    std::string path;  // relative to the root
    struct stat info {};
    std::string target;  // links
    std::string source;  // regular files: where the contents are read from
};

// Adds the folders the items' paths pass through but that are not items themselves, as unpacking
// would make them (mode 0755).
void AddMissingFolders(std::vector<RootItem>* items);

}  // namespace zup
