/*
 * Builds a bundle from a directory tree. Collect walks the tree recursively with lstat into Items.
 * CreateBundle sorts the items by path, passes over the output file itself, and refuses the whole
 * tree through Storable before the writer is opened. AddItem then writes each item: directories,
 * links, device nodes and FIFOs as heads alone, and regular files either whole or streamed when
 * they reach largeThreshold. Finish writes the bundle head; on any failure the writer is abandoned
 * and the output unlinked.
 */
#include "tools/zup/TreeBundler.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "file/FileC.h"
#include "platform/FileSystem.h"
#include "update/BundleFormat.h"
#include "update/BundleWriter.h"
#include "update/DeviceNumber.h"

namespace zup {

namespace {

// Longest path or link target a name field holds with its terminating zero.
constexpr size_t kLongestName = bundle::kNameField - 1;

struct Item {
    std::string path;  // relative to the root
    struct stat info;
    std::string target;  // links
};

// Returns false so that callers can report and fail in one return statement.
bool Complain(const std::string& what, const std::string& why) {
    std::fprintf(stderr, "zup: %s: %s\n", what.c_str(), why.c_str());
    return false;
}

bool Collect(const std::string& root, std::string dir, std::vector<Item>* items) {
    const std::string full = dir.empty() ? root : root + "/" + dir;
    DIR* listing = platform::OpenDirectory(full);
    if (listing == nullptr)
        return Complain(full, std::strerror(errno));
    std::vector<std::string> names;
    // All names are read and the listing is closed before recursing, so no directory stays open
    // across the recursion.
    while (dirent* e = ::readdir(listing)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            names.push_back(e->d_name);
        }
    }
    ::closedir(listing);
    for (const std::string& name : names) {
        Item item;
        item.path = dir.empty() ? name : dir + "/" + name;
        const std::string path = root + "/" + item.path;
        if (platform::Lstat(path, &item.info) != 0)
            return Complain(path, std::strerror(errno));
        if (S_ISLNK(item.info.st_mode)) {
            // ReadLink's result carries no terminating zero, so the target is taken by its length
            // n.
            char target[4096];
            const ssize_t n = platform::ReadLink(path, target, sizeof(target));
            if (n < 0)
                return Complain(path, std::strerror(errno));
            item.target.assign(target, static_cast<size_t>(n));
        }
        const bool isDir = S_ISDIR(item.info.st_mode);
        items->push_back(std::move(item));
        if (isDir && !Collect(root, items->back().path, items))
            return false;  // copied: items grows
    }
    return true;
}

// Whatever a bundle cannot carry is refused before anything is written.
bool Storable(const Item& item) {
    const mode_t type = item.info.st_mode & S_IFMT;
    // kLongestName leaves one byte of the name field for the terminating zero.
    if (item.path.size() > kLongestName)
        return Complain(item.path, "path longer than 239 bytes");
    if (type == S_IFSOCK)
        return Complain(item.path, "a socket cannot be stored");
    if (type == S_IFLNK && item.target.size() > kLongestName) {
        return Complain(item.path, "link target longer than 239 bytes");
    }
    // The bundle holds a file size in 32 bits, so AddItem's later narrowing cast keeps the value.
    if (type == S_IFREG && static_cast<uint64_t>(item.info.st_size) > UINT32_MAX) {
        return Complain(item.path, "file of 4 GiB or more");
    }
    // Major and minor each go into a 16-bit field of the entry head.
    if ((type == S_IFCHR || type == S_IFBLK) &&
        (DeviceMajor(item.info.st_rdev) > 0xFFFF || DeviceMinor(item.info.st_rdev) > 0xFFFF)) {
        return Complain(item.path, "device number does not fit in 16 bits");
    }
    if (type != S_IFDIR && type != S_IFREG && type != S_IFLNK && type != S_IFCHR &&
        type != S_IFBLK && type != S_IFIFO) {
        return Complain(item.path, "unknown kind of file");
    }
    return true;
}

void ReadWhole(file::FileC& in, std::string* contents) {
    char chunk[bundle::kChunkSize];
    int n = 0;
    // Stops at the first chunk shorter than a full one, which is taken as the end of the file.
    do {
        n = in.Read(chunk, sizeof(chunk));
        contents->append(chunk, static_cast<size_t>(n));
    } while (n == static_cast<int>(sizeof(chunk)));
}

bool AddItem(BundleWriter& writer, const Options& options, const std::string& root,
             const Item& item) {
    bundle::EntryHead head;
    head.SetPath(item.path);
    // The mode is narrowed to the entry's 16-bit field; the type is recorded separately in
    // head.type.
    head.mode = static_cast<uint16_t>(item.info.st_mode);
    const std::string path = root + "/" + item.path;
    switch (item.info.st_mode & S_IFMT) {
        case S_IFDIR:
            head.type = bundle::kTypeDirectory;
            return writer.AddObject(head);
        case S_IFLNK:
            head.type = bundle::kTypeSymlink;
            head.SetTarget(item.target);
            return writer.AddObject(head);
        case S_IFCHR:
        case S_IFBLK:
            head.type =
                S_ISCHR(item.info.st_mode) ? bundle::kTypeCharDevice : bundle::kTypeBlockDevice;
            head.major = static_cast<uint16_t>(DeviceMajor(item.info.st_rdev));
            head.minor = static_cast<uint16_t>(DeviceMinor(item.info.st_rdev));
            return writer.AddObject(head);
        case S_IFIFO:
            head.type = bundle::kTypeFifo;
            return writer.AddObject(head);
        default:
            break;
    }
    file::FileC in;
    if (!in.Open(path, "r"))
        return Complain(path, std::strerror(errno));
    const uint32_t size = static_cast<uint32_t>(item.info.st_size);
    // For example, a threshold of 1048576 streams a 2 MiB file as a large file; a threshold of 0
    // streams every regular file.
    if (size >= options.largeThreshold) {
        head.type = bundle::kTypeLargeFile;
        head.size = size;
        if (!writer.AddStream(head, in))
            return Complain(path, "read or write failed");
        return true;
    }
    // Regular files are held whole, here as on the device.
    head.type = bundle::kTypeFile;
    try {
        std::string contents;
        ReadWhole(in, &contents);
        // A short read is an error or a file that changed under us: never a shorter file.
        if (contents.size() != size)
            return Complain(path, "could not be read whole (changed while read?)");
        if (!writer.AddFile(head, contents, options.lzo))
            return Complain(path, "write failed");
    } catch (const std::bad_alloc&) {
        return Complain(path, "too big to hold in memory; lower --large-threshold");
    }
    return true;
}

}  // namespace

int CreateBundle(const Options& options) {
    struct stat rootInfo {};
    if (platform::Stat(options.rootDir, &rootInfo) != 0 || !S_ISDIR(rootInfo.st_mode)) {
        Complain(options.rootDir, "not a directory");
        return 1;
    }
    std::vector<Item> items;
    if (!Collect(options.rootDir, "", &items))
        return 1;
    // Bytewise order puts parents before children, and one tree always gives the same bundle.
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.path < b.path; });

    // The bundle may be written inside the tree it holds: it is never an entry of itself (an
    // existing one keeps its inode when it is rewritten).
    struct stat outInfo {};
    const bool outExists = platform::Stat(options.output, &outInfo) == 0;
    // Device and inode identify the output under any name or hard link within the tree.
    const auto isOutput = [&](const Item& item) {
        return outExists && item.info.st_dev == outInfo.st_dev &&
               item.info.st_ino == outInfo.st_ino;
    };
    size_t entries = 0;
    // Every item is checked before the writer opens, so a refused tree leaves no output written.
    for (const Item& item : items) {
        if (isOutput(item))
            continue;
        if (!Storable(item))
            return 1;
        ++entries;
    }
    // A bundle without entries verifies but can never be extracted.
    if (entries == 0) {
        Complain(options.rootDir, "nothing to bundle: the tree is empty");
        return 1;
    }
    BundleWriter writer;
    if (!writer.Open(options.output)) {
        Complain(options.output, std::strerror(errno));
        return 1;
    }
    bool ok = true;
    // Stops adding at the first failed item.
    for (size_t i = 0; ok && i < items.size(); ++i) {
        if (!isOutput(items[i]))
            ok = AddItem(writer, options, options.rootDir, items[i]);
    }
    if (ok && !writer.Finish(bundle::Head::Make(options.bundleType, options.contentVersion))) {
        ok = Complain(options.output, "write failed");
    }
    if (!ok) {
        writer.Abandon();
        (void)platform::Unlink(options.output);  // already failing: best effort
        return 1;
    }
    return 0;
}

}  // namespace zup
