/*
 * Reads a tar archive, under any compression filter libarchive recognises, into a list of RootItem
 * entries that describe a file tree. Each regular file's data is copied into a private temporary
 * folder, and the item points at that copy. Read opens the archive, creates the folder, then walks
 * the headers in order, normalising names through RootPath. A map from path to index lets a later
 * entry replace an earlier one, and lets a hard link reuse the item it names. The destructor
 * empties and removes the folder, so items' source paths stay valid only while the ArchiveRoot
 * lives.
 */
#include "tools/zup/ArchiveRoot.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/FileSystem.h"
#include "update/DeviceNumber.h"

namespace zup {

namespace {

// Frees the reader on every early return from Read or IsArchive.
struct FreeArchive {
    void operator()(struct archive* a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<struct archive, FreeArchive>;

// Returns false so that callers can write return Complain(...).
bool Complain(const std::string& what, const std::string& why) {
    std::fprintf(stderr, "zup: %s: %s\n", what.c_str(), why.c_str());
    return false;
}

// Accepts only the tar and GNU tar formats; returns null when no reader can be allocated.
Archive OpenArchive() {
    Archive a(archive_read_new());
    if (a == nullptr)
        return nullptr;
    archive_read_support_filter_all(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_gnutar(a.get());
    return a;
}

// The archive's name as a path below the root: "./", "/" and "." steps dropped; empty for the
// root itself; false for a name that would climb out of it.
bool RootPath(const char* name, std::string* path) {
    // Example: "./etc//x/" splits into ".", "etc", "", "x" and "", giving "etc/x"; a ".." step
    // anywhere, as in "a/../b", gives false.
    path->clear();
    std::string rest = name;
    size_t at = 0;
    // Uses <= so the step after the last slash is still read; at then becomes size + 1 and the
    // loop ends.
    while (at <= rest.size()) {
        size_t slash = rest.find('/', at);
        if (slash == std::string::npos)
            slash = rest.size();
        const std::string step = rest.substr(at, slash - at);
        if (step == "..")
            return false;
        if (!step.empty() && step != ".")
            *path += (path->empty() ? "" : "/") + step;
        at = slash + 1;
    }
    return true;
}

const char* EntryName(struct archive_entry* entry) {
    const char* name = archive_entry_pathname(entry);
    // Falls back to the UTF-8 name when the native pathname is null.
    return name != nullptr ? name : archive_entry_pathname_utf8(entry);
}

}  // namespace

ArchiveRoot::~ArchiveRoot() {
    // Empty when Read failed before mkdtemp, so there is nothing to remove.
    if (folder_.empty())
        return;
    if (DIR* listing = platform::OpenDirectory(folder_)) {
        while (dirent* e = ::readdir(listing)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                (void)platform::Unlink(folder_ + "/" + e->d_name);  // a private copy in TMPDIR
        }
        ::closedir(listing);
    }
    ::rmdir(folder_.c_str());
}

bool ArchiveRoot::IsArchive(const std::string& path) {
    Archive a = OpenArchive();
    if (a == nullptr || archive_read_open_filename(a.get(), path.c_str(), 65536) != ARCHIVE_OK)
        return false;
    struct archive_entry* entry = nullptr;
    const int r = archive_read_next_header(a.get(), &entry);
    // EOF counts as success, so an empty tar is an archive; input that is not tar fails on this
    // first header.
    return r == ARCHIVE_OK || r == ARCHIVE_WARN || r == ARCHIVE_EOF;
}

bool ArchiveRoot::Read(const std::string& path, std::vector<RootItem>* items) {
    Archive a = OpenArchive();
    if (a == nullptr)
        return Complain(path, "out of memory");
    if (archive_read_open_filename(a.get(), path.c_str(), 65536) != ARCHIVE_OK)
        return Complain(path, archive_error_string(a.get()));
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zup-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr)
        return Complain(pattern, std::strerror(errno));
    // Set before any copy is made, so the destructor cleans up even when Read fails midway.
    folder_ = pattern;
    // A later entry of the same name replaces an earlier one, as when the archive is unpacked.
    std::map<std::string, size_t> byPath;
    // The header count names each copied file, so names never clash with O_CREAT | O_EXCL.
    for (size_t copies = 0;; ++copies) {
        struct archive_entry* entry = nullptr;
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        // ARCHIVE_WARN is tolerated; only worse results abort.
        if (r < ARCHIVE_WARN)
            return Complain(path, archive_error_string(a.get()));
        const char* name = EntryName(entry);
        RootItem item;
        if (name == nullptr || !RootPath(name, &item.path))
            return Complain(path, std::string("unsafe name ") + (name ? name : "(none)"));
        // Example: the name "./" normalises to the empty path.
        if (item.path.empty())
            continue;  // the root itself, as a tree's ROOT, is no entry
        if (archive_entry_uid(entry) != 0 || archive_entry_gid(entry) != 0)
            otherOwners_ = true;
        item.info.st_mode = archive_entry_mode(entry);
        if (const char* link = archive_entry_hardlink(entry)) {
            std::string linked;
            // The target must be a regular file that appears earlier. The link copies its info and
            // source, so both names share one copy.
            const auto found = RootPath(link, &linked) ? byPath.find(linked) : byPath.end();
            if (found == byPath.end() || !S_ISREG((*items)[found->second].info.st_mode))
                return Complain(path, item.path + ": hard link to no file before it: " + link);
            const std::string own = item.path;
            item = (*items)[found->second];
            item.path = own;
        } else if (S_ISREG(item.info.st_mode)) {
            item.source = folder_ + "/" + std::to_string(copies);
            const int fd = ::open(item.source.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0)
                return Complain(item.source, std::strerror(errno));
            const int copied = archive_read_data_into_fd(a.get(), fd);
            const bool closed = ::close(fd) == 0;
            if (copied != ARCHIVE_OK || !closed)
                return Complain(item.source, copied != ARCHIVE_OK ? archive_error_string(a.get())
                                                                  : std::strerror(errno));
            // The size comes from the header, not from the bytes copied.
            item.info.st_size = archive_entry_size(entry);
        } else if (S_ISLNK(item.info.st_mode)) {
            const char* target = archive_entry_symlink(entry);
            item.target = target != nullptr ? target : "";
        } else if (S_ISCHR(item.info.st_mode) || S_ISBLK(item.info.st_mode)) {
            item.info.st_rdev = static_cast<dev_t>(
                MakeDeviceNumber(static_cast<uint32_t>(archive_entry_rdevmajor(entry)),
                                 static_cast<uint32_t>(archive_entry_rdevminor(entry))));
        }
        const auto known = byPath.find(item.path);
        // A replacement keeps the first entry's position in items.
        if (known != byPath.end()) {
            (*items)[known->second] = item;
        } else {
            byPath[item.path] = items->size();
            items->push_back(item);
        }
    }
    AddMissingFolders(items);
    return true;
}

}  // namespace zup
