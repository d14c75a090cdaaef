/*
 * Checks that a bundle file starts with the bundle magic, decodes its head, then walks the entry
 * heads in file order. For an entry whose type carries data, Next reads a 4-byte little-endian
 * length and seeks past the data. Open must come before Next, and each Next leaves the file at the
 * next entry head.
 */
#include "tools/zup/EntryScanner.h"

#include <cerrno>
#include <cstring>

namespace zup {

bool EntryScanner::Open(const std::string& bundle) {
    if (!in_.Open(bundle, "r")) {
        error_ = std::strerror(errno);
        return false;
    }
    size_ = in_.Size();
    uint8_t bytes[bundle::kHeadSize];
    if (in_.Read(bytes, sizeof(bytes)) != static_cast<int>(sizeof(bytes)) ||
        std::memcmp(bytes, bundle::kMagic, sizeof(bundle::kMagic)) != 0) {
        error_ = "not an update bundle";
        return false;
    }
    head_ = bundle::Head::Decode(bytes);
    return true;
}

EntryScanner::Step EntryScanner::Next(bundle::EntryHead* entry) {
    uint8_t bytes[bundle::kEntryHeadSize];
    const int got = in_.Read(bytes, sizeof(bytes));
    // Nothing left where an entry head would start is the clean end; a partial head is a cut file.
    if (got == 0)
        return Step::kEnd;
    if (got != static_cast<int>(sizeof(bytes))) {
        error_ = "entry head cut short";
        return Step::kBroken;
    }
    *entry = bundle::EntryHead::Decode(bytes);
    if (bundle::HasData(entry->type)) {
        uint8_t length[4];
        if (in_.Read(length, 4) != 4) {
            error_ = "data length cut short";
            return Step::kBroken;
        }
        const int64_t end = in_.Tell() + bundle::LoadLe32(length);
        // For example, Tell 100 and length 50 give end 150; a 140-byte file makes this kBroken
        // instead of a seek past the end.
        if (end > size_) {
            error_ = "data part cut short";
            return Step::kBroken;
        }
        in_.Seek(end);
    }
    return Step::kEntry;
}

}  // namespace zup
