/*
 * Hands out a verified bundle's bytes through one buffered block: Read walks the asked range block
 * by block, and Load rereads each block whole and matches it against its pin before Read copies
 * from it. The held block is kept, so further reads inside it touch the file no more; Reset drops
 * it along with the offset and the failure.
 */
#include "update/PinnedReader.h"

#include <algorithm>
#include <cstring>

#include "update/BundleError.h"

PinnedReader::PinnedReader(file::FileC* bundle, BlockPins* blockPins)
    : file(bundle), pins(blockPins), block(new uint8_t[BlockPins::kBlockSize]) {}

void PinnedReader::Reset() {
    holding = false;
    blockLength = 0;
    offset = 0;
    failure = 0;
}

bool PinnedReader::Load(uint64_t index) {
    if (holding && held == index)
        return true;
    // Cleared first, so a load that fails partway never leaves a half-overwritten buffer looking
    // held.
    holding = false;
    const size_t length = pins->BlockLength(index);
    const uint64_t start = index * BlockPins::kBlockSize;
    // Seeks only when the file is not already at the block's start, so blocks read in order need
    // no seek.
    if (file->Tell() != static_cast<int64_t>(start) &&
        file->Seek(static_cast<int64_t>(start)) != 0) {
        failure = kErrorExtractRead;
        return false;
    }
    // A block that comes back shorter or with other bytes is not the one that was verified.
    const int n = file->Read(block.get(), static_cast<int>(length));
    if (n != static_cast<int>(length) || !pins->Matches(index, block.get(), length)) {
        failure = kErrorBundleChanged;
        return false;
    }
    held = index;
    blockLength = length;
    holding = true;
    return true;
}

int PinnedReader::Read(void* data, int n) {
    uint8_t* out = static_cast<uint8_t*>(data);
    const uint64_t size = pins->Size();
    uint64_t at = offset;
    int done = 0;
    while (done < n && at < size) {
        const uint64_t index = at / BlockPins::kBlockSize;
        if (!Load(index))
            return -1;
        const size_t inBlock = static_cast<size_t>(at % BlockPins::kBlockSize);
        const size_t take = std::min<size_t>(static_cast<size_t>(n - done), blockLength - inBlock);
        std::memcpy(out + done, block.get() + inBlock, take);
        done += static_cast<int>(take);
        at += take;
    }
    offset = at;
    return done;
}
