#include "file/ReplacingFile.h"

#include "platform/FileSystem.h"

namespace file {

ReplacingFile::~ReplacingFile() {
    Abandon();
}

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

}  // namespace

std::string ReplacingFile::TemporaryPath(const std::string& finalPath) {
    const size_t slash = finalPath.rfind('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    return finalPath.substr(0, name) + "." + finalPath.substr(name) + kSuffix;
}

bool ReplacingFile::Open(const std::string& path) {
    Abandon();
    finalPath = path;
    tempPath = TemporaryPath(path);
    // A leftover of a cut (or a link someone placed there) goes first; "x" then refuses anything
    // that still stands there, so the data never goes through a link.
    platform::Remove(tempPath);
    if (!file.Open(tempPath, "wx")) {
        tempPath.clear();
        return false;
    }
    return true;
}

bool ReplacingFile::Commit() {
    if (!file.IsOpen())
        return false;
    const bool synced = file.Sync();
    const bool closed = file.Close();
    // On vfat a rename that drops the replaced file's last reference frees its clusters in the
    // allocation table at once, and every later fsync on the partition writes that table; the
    // name's new directory entry, though, is written only with the renamed file's own metadata.
    // Held open, the replaced file keeps its clusters until the folder (the temporary entry gone)
    // and then the file (its name pointing at the new clusters) are on the medium: a cut in
    // between leaves at worst clusters nothing points to, never a name pointing at free clusters
    // nor two names sharing theirs.
    FileC replaced;
    replaced.Open(finalPath, "r");
    if (!synced || !closed || platform::Rename(tempPath, finalPath) != 0) {
        platform::Remove(tempPath);
        tempPath.clear();
        return false;
    }
    tempPath.clear();
    FileC renamed;
    const bool durable = platform::SyncDirectory(FolderOf(finalPath)) == 0 &&
                         renamed.Open(finalPath, "r") && renamed.Sync();
    replaced.Close();
    return durable;
}

void ReplacingFile::Abandon() {
    if (tempPath.empty())
        return;
    file.Close();
    platform::Remove(tempPath);
    tempPath.clear();
}

}  // namespace file
