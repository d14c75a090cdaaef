#pragma once

#include <cstddef>
#include <cstdint>

// A digest of one block of a bundle, at its index, fed in parts: Begin, any number of Update
// calls, Final. The pins hold one per block and compare it when the block is read again.
class BlockDigest {
public:
    // The largest Size() of any digest.
    static constexpr size_t kMaxSize = 16;

    virtual ~BlockDigest();

    // Bytes of one digest.
    virtual size_t Size() const = 0;
    // Readies the digest for a new bundle; false when it cannot be had (then no digest is made).
    [[nodiscard]] virtual bool NewBundle() = 0;
    virtual void Begin(uint64_t index) = 0;
    virtual void Update(const void* data, size_t length) = 0;
    // Writes Size() bytes; false when the digest could not be made.
    [[nodiscard]] virtual bool Final(uint8_t* digest) = 0;

    // Digest of block `index` in one call.
    [[nodiscard]] bool Compute(uint64_t index, const void* data, size_t length, uint8_t* digest);
};
