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
#include "tools/zup/ArchiveRoot.h"
#include "tools/zup/DeviceTable.h"
#include "tools/zup/ProgressBar.h"
#include "tools/zup/RootItem.h"
#include "tools/zup/StagedFile.h"
#include "update/BundleFormat.h"
#include "update/BundleWriter.h"
#include "update/DeviceNumber.h"

namespace zup {

namespace {

// Longest path or link target a name field holds with its terminating zero.
constexpr size_t kLongestName = bundle::kNameField - 1;

using Item = RootItem;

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
        item.source = path;
        if (platform::Lstat(path, &item.info) != 0)
            return Complain(path, std::strerror(errno));
        if (S_ISLNK(item.info.st_mode)) {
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
    if (item.path.size() > kLongestName)
        return Complain(item.path, "path longer than 239 bytes");
    if (type == S_IFSOCK)
        return Complain(item.path, "a socket cannot be stored");
    if (type == S_IFLNK && item.target.size() > kLongestName) {
        return Complain(item.path, "link target longer than 239 bytes");
    }
    if (type == S_IFREG && static_cast<uint64_t>(item.info.st_size) > UINT32_MAX) {
        return Complain(item.path, "file of 4 GiB or more");
    }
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
    do {
        n = in.Read(chunk, sizeof(chunk));
        contents->append(chunk, static_cast<size_t>(n));
    } while (n == static_cast<int>(sizeof(chunk)));
}

// A failed write names the bundle, a failed read the file read.
bool WriteFailed(const BundleWriter& writer, const std::string& output) {
    return Complain(output, std::strerror(writer.WriteError()));
}

bool AddRegular(BundleWriter& writer, const Options& options, const std::string& path,
                const std::string& output, bundle::EntryHead head, uint32_t size) {
    file::FileC in;
    if (!in.Open(path, "r"))
        return Complain(path, std::strerror(errno));
    if (size >= options.largeThreshold) {
        head.type = bundle::kTypeLargeFile;
        head.size = size;
        errno = 0;
        if (writer.AddStream(head, in))
            return true;
        if (writer.WriteError() != 0)
            return WriteFailed(writer, output);
        return Complain(path, errno != 0 ? std::strerror(errno)
                                         : "could not be read whole (changed while read?)");
    }
    // Regular files are held whole, here as on the device.
    head.type = bundle::kTypeFile;
    try {
        std::string contents;
        errno = 0;
        ReadWhole(in, &contents);
        // A short read is an error or a file that changed under us: never a shorter file.
        if (contents.size() != size) {
            return Complain(path, errno != 0 ? std::strerror(errno)
                                             : "could not be read whole (changed while read?)");
        }
        if (!writer.AddFile(head, contents, options.lzo))
            return WriteFailed(writer, output);
    } catch (const std::bad_alloc&) {
        return Complain(path, "too big to hold in memory; lower --large-threshold");
    }
    return true;
}

bool AddItem(BundleWriter& writer, const Options& options, const std::string& output,
             const Item& item) {
    bundle::EntryHead head;
    head.SetPath(item.path);
    head.mode = static_cast<uint16_t>(item.info.st_mode);
    const std::string& path = item.source;
    bool written = true;
    switch (item.info.st_mode & S_IFMT) {
        case S_IFDIR:
            head.type = bundle::kTypeDirectory;
            written = writer.AddObject(head);
            break;
        case S_IFLNK:
            head.type = bundle::kTypeSymlink;
            head.SetTarget(item.target);
            written = writer.AddObject(head);
            break;
        case S_IFCHR:
        case S_IFBLK:
            head.type =
                S_ISCHR(item.info.st_mode) ? bundle::kTypeCharDevice : bundle::kTypeBlockDevice;
            head.major = static_cast<uint16_t>(DeviceMajor(item.info.st_rdev));
            head.minor = static_cast<uint16_t>(DeviceMinor(item.info.st_rdev));
            written = writer.AddObject(head);
            break;
        case S_IFIFO:
            head.type = bundle::kTypeFifo;
            written = writer.AddObject(head);
            break;
        default:
            return AddRegular(writer, options, path, output, head,
                              static_cast<uint32_t>(item.info.st_size));
    }
    return written || WriteFailed(writer, output);
}

// The items of the tree or archive at ROOT, with the device table's applied.
bool CollectRoot(const Options& options, ArchiveRoot* archive, std::vector<Item>* items) {
    struct stat rootInfo {};
    const bool found = platform::Stat(options.rootDir, &rootInfo) == 0;
    bool otherOwners = false;
    if (found && S_ISDIR(rootInfo.st_mode)) {
        if (!Collect(options.rootDir, "", items))
            return false;
    } else if (found && S_ISREG(rootInfo.st_mode) && ArchiveRoot::IsArchive(options.rootDir)) {
        if (!archive->Read(options.rootDir, items))
            return false;
        otherOwners = archive->OtherOwners();
    } else {
        const std::string reason = "not a directory nor a tar archive";
        return Complain(options.rootDir, found ? reason : reason + ": " + std::strerror(errno));
    }
    if (!options.deviceTable.empty() &&
        !DeviceTable::Apply(options.deviceTable, items, &otherOwners)) {
        return false;
    }
    // Owners are not in the bundle: whoever installs it owns what it makes.
    if (otherOwners) {
        std::fprintf(stderr,
                     "zup: warning: owners other than root are not kept in a bundle (%s%s%s)\n",
                     options.rootDir.c_str(), options.deviceTable.empty() ? "" : ", ",
                     options.deviceTable.c_str());
    }
    return true;
}

}  // namespace

int CreateBundle(const Options& options) {
    std::vector<Item> items;
    ArchiveRoot archive;
    if (!CollectRoot(options, &archive, &items))
        return 1;
    // Bytewise order puts parents before children, and one tree always gives the same bundle.
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.path < b.path; });

    // The bundle may be written inside the tree it holds: it is never an entry of itself (an
    // existing one keeps its inode when it is rewritten).
    struct stat outInfo {};
    const bool outExists = platform::Stat(options.output, &outInfo) == 0;
    const auto isOutput = [&](const Item& item) {
        return outExists && item.info.st_dev == outInfo.st_dev &&
               item.info.st_ino == outInfo.st_ino;
    };
    size_t entries = 0;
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
    const size_t slash = options.output.rfind('/');
    const std::string name =
        slash == std::string::npos ? options.output : options.output.substr(slash + 1);
    if (!bundle::IsListedName(name.c_str())) {
        std::fprintf(stderr,
                     "zup: warning: %s: the display lists only names longer than 5 characters "
                     "ending in \"zup\"\n",
                     options.output.c_str());
    }
    StagedFile staged;
    std::string error;
    if (!staged.Create(options.output, &error)) {
        std::fprintf(stderr, "zup: %s\n", error.c_str());
        return 1;
    }
    BundleWriter writer;
    if (!writer.Open(staged.TemporaryPath())) {
        WriteFailed(writer, options.output);
        return 1;
    }
    // Progress by bytes read, each entry counting one besides.
    const auto weight = [](const Item& item) {
        return 1 + (S_ISREG(item.info.st_mode) ? static_cast<uint64_t>(item.info.st_size) : 0);
    };
    uint64_t total = 0;
    for (const Item& item : items)
        total += weight(item);
    uint64_t done = 0;
    bool ok = true;
    {
        ProgressBar bar("create", !options.quiet);
        for (size_t i = 0; ok && i < items.size(); ++i) {
            const Item& item = items[i];
            bar.Clear();
            if (!isOutput(item))
                ok = AddItem(writer, options, options.output, item);
            done += weight(item);
            bar.Show(static_cast<int>(done * 100 / total));
        }
        bar.Clear();
    }
    if (ok && !writer.Finish(bundle::Head::Make(options.bundleType, options.contentVersion)))
        ok = WriteFailed(writer, options.output);
    if (!ok) {
        writer.Abandon();
        return 1;  // the staged file goes, whatever stood at the output stays
    }
    if (!staged.Commit(&error)) {
        std::fprintf(stderr, "zup: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace zup
