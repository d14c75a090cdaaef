/*
 * Appends the folders that item paths pass through but that no item names. Each prefix ending
 * before a '/' is added as a directory of mode 0755, and a set of known paths keeps each one to a
 * single entry.
 */
#include "tools/zup/RootItem.h"

#include <set>

namespace zup {

void AddMissingFolders(std::vector<RootItem>* items) {
    std::set<std::string> paths;
    for (const RootItem& item : *items)
        paths.insert(item.path);
    // Only the given items are scanned: "a/b/c" adds "a" and "a/b", which are already all of the
    // added folders' own prefixes.
    const size_t given = items->size();
    for (size_t i = 0; i < given; ++i) {
        const std::string path = (*items)[i].path;
        for (size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            const std::string folder = path.substr(0, slash);
            if (!paths.insert(folder).second)
                continue;
            RootItem item;
            item.path = folder;
            item.info.st_mode = S_IFDIR | 0755;
            items->push_back(item);
        }
    }
}

}  // namespace zup
