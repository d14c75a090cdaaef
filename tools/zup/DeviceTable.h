#pragma once

#include <string>
#include <vector>

#include "tools/zup/RootItem.h"

namespace zup {

// A device table in the makedevs format of the embedded build systems, one object a line:
//   name type mode uid gid major minor start inc count
// type d (folder, made if missing), f (an existing file's mode), c and b (device nodes), p
// (FIFO); mode in octal. With count above 0, the names name<start> ... name<start+count-1> with
// minors minor, minor+inc, ... are made. '#' starts a comment.
class DeviceTable {
public:
    // Applies the table to the items; false, having said which line and why on standard error,
    // when a line cannot be used.
    static bool Apply(const std::string& path, std::vector<RootItem>* items, bool* otherOwners);
};

}  // namespace zup
