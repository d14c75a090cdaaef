#pragma once

#include <cstdint>
#include <memory>

#include "file/FileC.h"
#include "update/BlockPins.h"

// Reads a verified bundle during its extraction, one whole block at a time: a block's bytes are
// handed out only once the block was read whole and matched its pin, so not one byte that was not
// verified reaches a destination. The offsets are the bundle's own; nothing past the size it had
// at verification is read (a bundle that grew since gives exactly its verified bytes).
class PinnedReader {
public:
    PinnedReader(file::FileC* file, BlockPins* pins);

    // Back at the bundle's start, no block held, no failure.
    void Reset();
    // Reads n bytes at the current offset: n, fewer at the pinned end, or -1 when a block could
    // not be used (Failure() tells why; the offset is then unchanged).
    int Read(void* data, int n);
    void Seek(uint64_t position) { offset = position; }
    uint64_t Tell() const { return offset; }
    // The error code of the last failed Read (a block that changed or could not be read again).
    int Failure() const { return failure; }

private:
    // Makes block `index` the one held; false (and failure set) when it cannot be used.
    bool Load(uint64_t index);

    file::FileC* file;
    BlockPins* pins;
    std::unique_ptr<uint8_t[]> block;
    size_t blockLength = 0;
    uint64_t held = 0;
    bool holding = false;
    uint64_t offset = 0;
    int failure = 0;
};
