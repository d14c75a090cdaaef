#include "update/BlockPins.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

bool BlockPins::Begin(uint64_t bundleSize) {
    Clear();
    size = bundleSize;
    const uint64_t count = (size + kBlockSize - 1) / kBlockSize;
    if (count > std::numeric_limits<size_t>::max() / sizeof(BlockMac::Tag))
        return false;
    try {
        tags.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    ok = mac.NewKey();
    return ok;
}

void BlockPins::Feed(const void* data, size_t length) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        if (fed >= size) {
            fed += length;
            return;
        }
        const uint64_t inBlock = fed % kBlockSize;
        const size_t take =
            static_cast<size_t>(std::min<uint64_t>({length, kBlockSize - inBlock, size - fed}));
        if (inBlock == 0)
            mac.Begin(fed / kBlockSize);
        mac.Update(bytes, take);
        fed += take;
        bytes += take;
        length -= take;
        if (fed % kBlockSize == 0 || fed == size) {
            const uint64_t index = (fed - 1) / kBlockSize;
            ok = mac.Final(&tags[static_cast<size_t>(index)]) && ok;
        }
    }
}

size_t BlockPins::BlockLength(uint64_t index) const {
    const uint64_t start = index * kBlockSize;
    if (index >= tags.size() || start >= size)
        return 0;
    return static_cast<size_t>(std::min<uint64_t>(kBlockSize, size - start));
}

bool BlockPins::Matches(uint64_t index, const uint8_t* data, size_t length) {
    if (!Complete() || length == 0 || length != BlockLength(index))
        return false;
    BlockMac::Tag tag;
    if (!mac.Compute(index, data, length, &tag))
        return false;
    // Nothing about the tags is ever shown to the stick, but a constant-time compare costs nothing.
    return CRYPTO_memcmp(tag.data(), tags[static_cast<size_t>(index)].data(), tag.size()) == 0;
}

void BlockPins::Clear() {
    std::vector<BlockMac::Tag>().swap(tags);
    size = 0;
    fed = 0;
    ok = false;
}
