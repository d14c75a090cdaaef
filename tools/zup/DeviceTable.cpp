/*
 * Applies a makedevs-style table to the root items collected for a bundle. Apply reads the table
 * whole and indexes the existing items by path. It parses each line that is not a comment, expands
 * counted lines into numbered names, and calls ApplyOne to change or add one item per name. byPath
 * is updated whenever an item is appended, so later lines see earlier ones. The first bad line
 * stops everything, with its number on standard error. Owners are never stored on items; a nonzero
 * uid or gid only sets otherOwners.
 */
#include "tools/zup/DeviceTable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "file/ReadAll.h"
#include "update/DeviceNumber.h"

namespace zup {

namespace {

// A table for a whole root file system is a few hundred lines.
constexpr size_t kMaxTableSize = 1024 * 1024;

// One parsed line. Every number is unsigned long, the type strtoul gives.
struct Line {
    std::string name;
    char type = 0;
    unsigned long mode = 0, uid = 0, gid = 0, major = 0, minor = 0, start = 0, inc = 0, count = 0;
};

// A number field; "-" (a field that does not apply) is 0.
bool Number(const std::string& field, int base, unsigned long* value) {
    if (field == "-") {
        *value = 0;
        return true;
    }
    // Requiring a leading digit rejects signs and spaces that strtoul would otherwise take, so
    // "-1" cannot wrap round to a huge value.
    if (field.empty() || field[0] < '0' || field[0] > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    *value = std::strtoul(field.c_str(), &end, base);
    // errno catches overflow and *end catches trailing text: "12x" fails, and "8" in base 8 fails.
    return errno == 0 && *end == '\0';
}

bool ParseLine(const std::string& text, Line* line, std::string* error) {
    std::istringstream in(text);
    std::vector<std::string> fields;
    std::string field;
    while (in >> field)
        fields.push_back(field);
    // Fields split on any run of spaces or tabs, so columns may be aligned freely.
    if (fields.size() != 10) {
        *error = "wants ten fields: name type mode uid gid major minor start inc count";
        return false;
    }
    line->name = fields[0];
    if (fields[1].size() != 1 || std::strchr("dfcbp", fields[1][0]) == nullptr) {
        *error = "type must be d, f, c, b or p";
        return false;
    }
    line->type = fields[1][0];
    if (!Number(fields[2], 8, &line->mode) || line->mode > 07777) {
        *error = "mode must be octal, at most 7777";
        return false;
    }
    unsigned long* numbers[] = {&line->uid,   &line->gid, &line->major, &line->minor,
                                &line->start, &line->inc, &line->count};
    for (size_t i = 0; i < 7; ++i) {
        // Fields are counted from 1 in the message, so i = 0 (uid) is reported as field 4.
        if (!Number(fields[3 + i], 10, numbers[i])) {
            *error = "field " + std::to_string(4 + i) + " must be a number or -";
            return false;
        }
    }
    // Leading slashes are stripped, so "/dev/null" and "dev/null" name the same item.
    while (line->name.rfind('/', 0) == 0)
        line->name.erase(0, 1);
    // Wrapping the name in slashes finds ".." anywhere as a whole part: "a/.." becomes "/a/../"
    // and is refused, while "a..b" passes.
    if (line->name.empty() || ("/" + line->name + "/").find("/../") != std::string::npos) {
        *error = "name must be a path below the root";
        return false;
    }
    return true;
}

bool ApplyOne(const Line& line, const std::string& name, unsigned long minor,
              std::vector<RootItem>* items, std::map<std::string, size_t>* byPath,
              std::string* error) {
    const auto found = byPath->find(name);
    // item points into the vector, so it is taken only after the lookup and is replaced after any
    // push_back.
    RootItem* item = found != byPath->end() ? &(*items)[found->second] : nullptr;
    // Type f only sets the mode bits of a regular file already in the tree and never adds one.
    if (line.type == 'f') {
        if (item == nullptr || !S_ISREG(item->info.st_mode)) {
            *error = name + ": no such regular file";
            return false;
        }
        item->info.st_mode = S_IFREG | static_cast<mode_t>(line.mode);
        return true;
    }
    // Type d keeps an existing folder and sets its mode. c, b and p replace whatever item has that
    // path, a regular file included.
    if (line.type == 'd' && item != nullptr && !S_ISDIR(item->info.st_mode)) {
        *error = name + ": not a folder";
        return false;
    }
    if (item == nullptr) {
        (*byPath)[name] = items->size();
        items->push_back(RootItem());
        item = &items->back();
        item->path = name;
    }
    const mode_t type = line.type == 'd'   ? S_IFDIR
                        : line.type == 'c' ? S_IFCHR
                        : line.type == 'b' ? S_IFBLK
                                           : S_IFIFO;
    item->info.st_mode = type | static_cast<mode_t>(line.mode);
    // Size, source and target are cleared, so a file or link turned into a node or folder carries
    // no contents.
    item->info.st_size = 0;
    item->source.clear();
    item->target.clear();
    item->info.st_rdev = 0;
    if (line.type == 'c' || line.type == 'b') {
        // The major comes from the line; the minor is the one worked out for this name.
        item->info.st_rdev = static_cast<dev_t>(
            MakeDeviceNumber(static_cast<uint32_t>(line.major), static_cast<uint32_t>(minor)));
    }
    return true;
}

}  // namespace

bool DeviceTable::Apply(const std::string& path, std::vector<RootItem>* items, bool* otherOwners) {
    std::string text;
    if (!file::ReadAll(path, kMaxTableSize, &text)) {
        std::fprintf(stderr, "zup: %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    if (text.size() > kMaxTableSize) {
        std::fprintf(stderr, "zup: %s: larger than 1 MiB\n", path.c_str());
        return false;
    }
    std::map<std::string, size_t> byPath;
    // If two items share a path, the later index wins.
    for (size_t i = 0; i < items->size(); ++i)
        byPath[(*items)[i].path] = i;
    std::istringstream lines(text);
    std::string raw;
    for (int number = 1; std::getline(lines, raw); ++number) {
        // A '#' anywhere cuts off the rest of the line, even inside a name.
        const std::string content = raw.substr(0, raw.find('#'));
        // Blank and comment-only lines are skipped but still counted, so error line numbers match
        // the file.
        if (content.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        Line line;
        std::string error;
        bool ok = ParseLine(content, &line, &error);
        if (ok && line.count > 0 && line.count > 65536) {
            error = "count above 65536";
            ok = false;
        }
        // Count 0 makes one item named exactly name. Example: name tty, start 0, inc 1, count 3,
        // minor 5 gives tty0 with minor 5, tty1 with 6 and tty2 with 7.
        for (unsigned long k = 0; ok && k < (line.count > 0 ? line.count : 1); ++k) {
            const std::string name =
                line.count > 0 ? line.name + std::to_string(line.start + k) : line.name;
            ok = ApplyOne(line, name, line.minor + k * line.inc, items, &byPath, &error);
        }
        if (!ok) {
            // Items changed by earlier lines, and by earlier names of this line, stay changed when
            // Apply returns false.
            std::fprintf(stderr, "zup: %s:%d: %s\n", path.c_str(), number, error.c_str());
            return false;
        }
        if (line.uid != 0 || line.gid != 0)
            *otherOwners = true;
    }
    // Runs once, after every line has been applied, so it sees every name the table added.
    AddMissingFolders(items);
    return true;
}

}  // namespace zup
