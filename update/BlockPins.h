#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "update/BlockChecksum.h"
#include "update/BlockDigest.h"
#include "update/BlockMac.h"

// The digests of a bundle's blocks, taken while the verification reads the bundle once from start
// to end, so that the extraction uses a block only while it still holds the bytes that were
// verified. A stick can answer a second read differently from the first (a hostile one on purpose,
// a flaky one by accident); the pins are what ties the two reads together.
class BlockPins {
public:
    static constexpr uint32_t kBlockSize = 8192;

    // What the pins must catch. Without a CA nobody vouches for the stick's bytes, only the MD5
    // they carry themselves, so a checksum against accidents is all that is worth paying for on a
    // core without SHA instructions; with one, a tag under a key the stick never sees.
    enum class Guard { kAccidents, kAttacks };

    // A new bundle of `size` bytes: its digests are allocated (BytesPerBlock each) and the digest
    // readied (a new key for the tags). False when either cannot be had.
    [[nodiscard]] bool Begin(uint64_t size, Guard guard);
    // The bundle's next bytes, in order. Bytes past its size are counted, never pinned.
    void Feed(const void* data, size_t length);
    // Whether exactly the bundle's size was fed and every block was pinned.
    bool Complete() const { return ok && fed == size; }
    uint64_t Size() const { return size; }
    uint64_t Fed() const { return fed; }
    // What the current pins guard against, and the bytes each block's pin takes.
    Guard Guarding() const { return digest == &mac ? Guard::kAttacks : Guard::kAccidents; }
    size_t BytesPerBlock() const { return digest->Size(); }
    // The length of block `index` (the last may be shorter); 0 past the end.
    size_t BlockLength(uint64_t index) const;
    // Whether these bytes are block `index` as it was fed.
    [[nodiscard]] bool Matches(uint64_t index, const uint8_t* data, size_t length);
    // Frees the digests.
    void Clear();

private:
    uint64_t Count() const { return pins.size() / digest->Size(); }

    BlockChecksum checksum;
    BlockMac mac;
    BlockDigest* digest = &checksum;
    // Count() digests, one after the other.
    std::vector<uint8_t> pins;
    uint64_t size = 0;
    uint64_t fed = 0;
    bool ok = false;
};
