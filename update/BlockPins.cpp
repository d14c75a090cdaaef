/*
 * Records one digest per 8 KiB block while a bundle streams past once, and later checks a block
 * read again against it. Begin picks the checksum or the keyed tag, sizes the pin array and
 * readies the digest. Feed splits incoming bytes at block boundaries and finalises each block's
 * digest as the block ends. Matches recomputes one block and compares, and it answers false until
 * Complete holds.
 */
#include "update/BlockPins.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

bool BlockPins::Begin(uint64_t bundleSize, Guard guard) {
    Clear();
    digest = guard == Guard::kAttacks ? static_cast<BlockDigest*>(&mac) : &checksum;
    size = bundleSize;
    // Blocks are rounded up: a 20000-byte bundle has 3 blocks, the last 3616 bytes long.
    const uint64_t count = (size + kBlockSize - 1) / kBlockSize;
    // Keeps the multiplication below from wrapping size_t.
    if (count > std::numeric_limits<size_t>::max() / digest->Size())
        return false;
    try {
        pins.resize(static_cast<size_t>(count) * digest->Size());
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    // The pins are allocated by now, so a failed key still leaves them in place but with ok false.
    ok = digest->NewBundle();
    return ok;
}

void BlockPins::Feed(const void* data, size_t length) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        // Past the end, or with no pins to write (Begin failed): only counted.
        if (fed >= size || !ok) {
            fed += length;
            return;
        }
        const uint64_t inBlock = fed % kBlockSize;
        // A piece stops at the block's end or the bundle's end: with fed at 8000 and 1000 bytes
        // given, take is 192 and the rest starts block 1.
        const size_t take =
            static_cast<size_t>(std::min<uint64_t>({length, kBlockSize - inBlock, size - fed}));
        if (inBlock == 0)
            digest->Begin(fed / kBlockSize);
        digest->Update(bytes, take);
        fed += take;
        bytes += take;
        length -= take;
        // The last block is finalised once the bundle's size is reached, even when it is shorter
        // than kBlockSize.
        if (fed % kBlockSize == 0 || fed == size) {
            const uint64_t index = (fed - 1) / kBlockSize;
            // The trailing && ok keeps an earlier failure from being cleared by a later block that
            // succeeds.
            ok = digest->Final(&pins[static_cast<size_t>(index) * digest->Size()]) && ok;
        }
    }
}

size_t BlockPins::BlockLength(uint64_t index) const {
    const uint64_t start = index * kBlockSize;
    if (index >= Count() || start >= size)
        return 0;
    return static_cast<size_t>(std::min<uint64_t>(kBlockSize, size - start));
}

bool BlockPins::Matches(uint64_t index, const uint8_t* data, size_t length) {
    // Empty input, or a length that differs from the pinned block's, is refused before any digest
    // is computed.
    if (!Complete() || length == 0 || length != BlockLength(index))
        return false;
    uint8_t computed[BlockDigest::kMaxSize];
    if (!digest->Compute(index, data, length, computed))
        return false;
    // Nothing about the pins is ever shown to the stick, but a constant-time compare costs nothing.
    return CRYPTO_memcmp(computed, &pins[static_cast<size_t>(index) * digest->Size()],
                         digest->Size()) == 0;
}

void BlockPins::Clear() {
    // Swapping with an empty vector gives back the capacity, which clear() would keep.
    std::vector<uint8_t>().swap(pins);
    size = 0;
    fed = 0;
    ok = false;
}
