#pragma once

#include <string>

namespace zup {

// A file written under a temporary name beside its final path and renamed onto it only once
// complete: until then whatever stands at the final path stays as it was, and a failure removes
// only the temporary file, which this made.
class StagedFile {
public:
    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~StagedFile();

    // Refuses a final path that exists and is not a regular file (a link is followed to its
    // file, which is then the one replaced), then creates the temporary file beside it. On
    // failure *error says why, naming the path.
    bool Create(const std::string& path, std::string* error);
    // Where the contents are to be written.
    const std::string& TemporaryPath() const { return temporary_; }
    // Puts the written file onto the medium and renames it onto the final path.
    bool Commit(std::string* error);

private:
    std::string final_;
    std::string temporary_;
    bool committed_ = false;
};

}  // namespace zup
