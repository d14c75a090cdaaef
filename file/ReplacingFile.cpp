#include "file/ReplacingFile.h"

#include "platform/FileSystem.h"

namespace file {

ReplacingFile::~ReplacingFile() {
    Abandon();
}

std::string ReplacingFile::TemporaryPath(const std::string& finalPath) {
    const size_t slash = finalPath.rfind('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    return finalPath.substr(0, name) + "." + finalPath.substr(name) + kSuffix;
}

bool ReplacingFile::Open(const std::string& path) {
    Abandon();
    finalPath = path;
    tempPath = TemporaryPath(path);
    lastTemp = tempPath;
    // "x" refuses anything that stands at the name, so the data never goes through a link. Only
    // then does a leftover of a cut (or a link someone placed there) go: a free name, the common
    // case, costs no removal.
    if (file.Open(tempPath, "wx"))
        return true;
    (void)platform::Remove(tempPath);  // the second "x" tells
    if (!file.Open(tempPath, "wx")) {
        tempPath.clear();
        return false;
    }
    return true;
}

bool ReplacingFile::Commit() {
    DurableBatch one(1, 0);
    return HandTo(one) && one.Finish();
}

bool ReplacingFile::HandTo(DurableBatch& batch) {
    if (!file.IsOpen())
        return false;
    const int64_t size = file.Tell();
    // A large file starts its write-back now, so that the medium works while the next files are
    // unpacked. A small one is left to the batch's wait, which writes it with the others: starting
    // it alone costs more than it saves.
    const bool started = size < kEarlyWriteBack || file.StartWriteBack();
    const bool closed = file.Close();
    if (!started || !closed || size < 0) {
        (void)platform::Remove(tempPath);  // already failing; the next Open removes a leftover
        tempPath.clear();
        return false;
    }
    batch.Add(tempPath, finalPath, static_cast<uint64_t>(size));
    tempPath.clear();
    return true;
}

void ReplacingFile::Abandon() {
    if (tempPath.empty())
        return;
    file.Close();
    (void)platform::Remove(tempPath);  // abandoned; the next Open removes a leftover
    tempPath.clear();
}

}  // namespace file
