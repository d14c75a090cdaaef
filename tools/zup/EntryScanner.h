#pragma once

#include <cstdint>
#include <string>

#include "file/FileC.h"
#include "update/BundleFormat.h"

namespace zup {

// Walks a bundle's entry heads in order, skipping their data, without verifying anything: what
// list, info and extract's own checks read.
class EntryScanner {
public:
    // False, with the reason in Error(), when the file cannot be opened or has no bundle head.
    bool Open(const std::string& bundle);
    const bundle::Head& Head() const { return head_; }
    int64_t FileSize() const { return size_; }

    enum class Step { kEntry, kEnd, kBroken };
    // The next entry into *entry; kBroken with the reason in Error() when the file is cut short.
    Step Next(bundle::EntryHead* entry);
    const std::string& Error() const { return error_; }

private:
    file::FileC in_;
    bundle::Head head_;
    int64_t size_ = 0;
    std::string error_;
};

}  // namespace zup
