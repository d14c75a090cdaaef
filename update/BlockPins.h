#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "update/BlockMac.h"

// The tags of a bundle's blocks, taken while the verification reads the bundle once from start to
// end, so that the extraction uses a block only while it still holds the bytes that were verified.
// A stick can answer a second read differently from the first (a hostile one on purpose, a flaky
// one by accident); the tags are what ties the two reads together.
class BlockPins {
public:
    static constexpr uint32_t kBlockSize = 8192;

    // A new bundle of `size` bytes: its tags are allocated (16 bytes per block) and a new key is
    // drawn. False when either cannot be had.
    [[nodiscard]] bool Begin(uint64_t size);
    // The bundle's next bytes, in order. Bytes past its size are counted, never pinned.
    void Feed(const void* data, size_t length);
    // Whether exactly the bundle's size was fed and every block was pinned.
    bool Complete() const { return ok && fed == size; }
    uint64_t Size() const { return size; }
    uint64_t Fed() const { return fed; }
    // The length of block `index` (the last may be shorter); 0 past the end.
    size_t BlockLength(uint64_t index) const;
    // Whether these bytes are block `index` as it was fed.
    [[nodiscard]] bool Matches(uint64_t index, const uint8_t* data, size_t length);
    // Frees the tags.
    void Clear();

private:
    BlockMac mac;
    std::vector<BlockMac::Tag> tags;
    uint64_t size = 0;
    uint64_t fed = 0;
    bool ok = false;
};
