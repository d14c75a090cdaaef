#include "file/DurableBatch.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/FileSystem.h"

namespace file {

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool Beneath(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

}  // namespace

DurableBatch::DurableBatch(size_t maxFiles, uint64_t maxBytes)
    : maxFiles(maxFiles), maxBytes(maxBytes) {}

DurableBatch::~DurableBatch() {
    Abandon();
}

void DurableBatch::Add(const std::string& tempPath, const std::string& finalPath, uint64_t size) {
    std::string folder = FolderOf(finalPath);
    // A folder lies on one file system, and the files of a bundle come folder by folder: only the
    // first file of each run is looked up.
    const bool same = !files.empty() && folder == lastFolder;
    const size_t medium = same ? lastMedium : MediumOf(tempPath, folder);
    files.push_back({tempPath, finalPath, medium});
    bytes += size;
    if (!same && media[medium].fat &&
        std::find(fatFolders.begin(), fatFolders.end(), folder) == fatFolders.end()) {
        fatFolders.push_back(folder);
    }
    lastFolder = std::move(folder);
    lastMedium = medium;
}

size_t DurableBatch::MediumOf(const std::string& tempPath, const std::string& folder) {
    struct stat info {};
    // A file that cannot be queried is given a medium of its own: it is synced on its own.
    const bool known = platform::Lstat(tempPath, &info) == 0;
    for (size_t i = 0; known && i < media.size(); ++i) {
        if (media[i].device == info.st_dev)
            return i;
    }
    media.push_back({known ? info.st_dev : 0, folder, platform::IsFatFileSystem(folder)});
    return media.size() - 1;
}

bool DurableBatch::Touches(const std::string& path) const {
    return std::any_of(files.begin(), files.end(), [&path](const Pending& file) {
        return file.final == path || Beneath(path, file.final) || Beneath(file.final, path);
    });
}

bool DurableBatch::Holds(const std::string& path) const {
    return std::any_of(files.begin(), files.end(),
                       [&path](const Pending& file) { return file.final == path; });
}

int DurableBatch::Step() {
    if (files.empty()) {
        const int result = deferNames ? 1 : SyncOwed();
        if (result < 0)
            Abandon();
        return result;
    }
    int result = 0;
    switch (phase) {
        case Phase::kData:
            result = SyncData();
            break;
        case Phase::kRename:
            result = RenameAll();
            break;
        case Phase::kNames:
            result = SyncNames();
            break;
    }
    if (result < 0)
        Abandon();
    return result;
}

bool DurableBatch::Finish() {
    deferNames = false;
    int result = 0;
    while ((result = Step()) == 0) {
    }
    return result > 0;
}

int DurableBatch::SyncData() {
    // No name may lead to a file before all of its bytes are on the medium.
    for (const Medium& medium : media) {
        if (platform::SyncFileSystem(medium.folder) != 0)
            return -1;
        // That wait put the renames of earlier batches on this medium too.
        owed.erase(std::remove_if(owed.begin(), owed.end(),
                                  [&medium](const Medium& o) { return o.device == medium.device; }),
                   owed.end());
    }
    phase = Phase::kRename;
    return 0;
}

int DurableBatch::RenameAll() {
    for (; renamed < files.size(); ++renamed) {
        const Pending& file = files[renamed];
        if (media[file.medium].fat) {
            struct stat info {};
            if (platform::Lstat(file.final, &info) == 0 && S_ISREG(info.st_mode)) {
                std::unique_ptr<FileC> old(new FileC());
                if (old->Open(file.final, "r"))
                    held.push_back(std::move(old));
            }
        }
        if (platform::Rename(file.temp, file.final) != 0)
            return -1;
    }
    phase = Phase::kNames;
    return 0;
}

int DurableBatch::SyncNames() {
    // On FAT the temporary entries go first (the old file still owns its clusters), then the
    // new entries with the file system; only then may the old clusters be freed.
    for (const std::string& folder : fatFolders) {
        if (platform::SyncDirectory(folder) != 0)
            return -1;
    }
    for (const Medium& medium : media) {
        if (deferNames && !medium.fat) {
            const bool known = std::any_of(owed.begin(), owed.end(), [&medium](const Medium& o) {
                return o.device == medium.device;
            });
            if (!known)
                owed.push_back(medium);
        } else if (platform::SyncFileSystem(medium.folder) != 0) {
            return -1;
        }
    }
    Clear();
    return deferNames ? 1 : SyncOwed();
}

int DurableBatch::SyncOwed() {
    for (const Medium& medium : owed) {
        if (platform::SyncFileSystem(medium.folder) != 0)
            return -1;
    }
    owed.clear();
    return 1;
}

void DurableBatch::Abandon() {
    for (size_t i = renamed; i < files.size(); ++i)
        (void)platform::Remove(files[i].temp);  // a leftover goes with the next write
    owed.clear();
    Clear();
}

void DurableBatch::Clear() {
    // Closing the old files frees their clusters; the next wait (or the next batch) writes that.
    held.clear();
    files.clear();
    media.clear();
    fatFolders.clear();
    lastFolder.clear();
    bytes = 0;
    renamed = 0;
    phase = Phase::kData;
}

}  // namespace file
