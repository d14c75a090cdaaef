#pragma once

#include <cstdint>
#include <string>

#include "file/DurableBatch.h"
#include "file/FileC.h"

namespace file {

// Writes a file beside its final name and puts it in place only once it is whole and on the
// medium (write, onto the medium, rename: DurableBatch), so that after a power cut the final name
// holds either its old or its new contents, never a part. The temporary name is the final one's
// folder, a dot, the name and ".zup-new"; it is never kept: a failure removes it, and the next
// write of the same file replaces what a cut left there.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Ends every temporary name: no other file may have such a name beside the ones written here.
    static constexpr const char* kSuffix = ".zup-new";

    // Files of this many bytes or more start their write-back as they are handed to a batch.
    static constexpr int64_t kEarlyWriteBack = int64_t{1} << 20;

    static std::string TemporaryPath(const std::string& finalPath);

    // Removes what may stand at the temporary name and creates it afresh (never through a link).
    [[nodiscard]] bool Open(const std::string& finalPath);
    bool IsOpen() const { return file.IsOpen(); }
    [[nodiscard]] int Write(const void* buffer, int n) { return file.Write(buffer, n); }
    // Onto the medium, close, rename into place, the name onto the medium. False when any of them
    // failed; the temporary file is gone then and the final name untouched.
    [[nodiscard]] bool Commit();
    // Starts the write-back of a large file, closes, and leaves the rest to the batch, with many
    // other files.
    // False when the stream failed; the temporary file is gone then.
    [[nodiscard]] bool HandTo(DurableBatch& batch);
    // The temporary name of the file open or last handed over.
    const std::string& Temporary() const { return lastTemp; }
    // Closes and removes the temporary file, if one is open.
    void Abandon();

private:
    FileC file;
    std::string finalPath;
    std::string tempPath;
    std::string lastTemp;
};

}  // namespace file
