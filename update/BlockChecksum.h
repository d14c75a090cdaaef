#pragma once

#include <cstdint>
#include <memory>

#include "update/BlockDigest.h"

struct XXH32_state_s;

// A checksum for each block of a bundle, against accidental change only (a flaky stick or cable):
// xxHash's XXH32. Rather than XXH3-64: the device's 32-bit core pays for XXH3's 64-bit arithmetic,
// and 32 bits per 8 KiB block miss one random change in four billion. Anyone who chooses the bytes
// can make another block with the same checksum; that is the keyed BlockMac's job.
class BlockChecksum : public BlockDigest {
public:
    static constexpr size_t kSize = 4;

    BlockChecksum();
    ~BlockChecksum() override;
    BlockChecksum(const BlockChecksum&) = delete;
    BlockChecksum& operator=(const BlockChecksum&) = delete;

    size_t Size() const override { return kSize; }
    [[nodiscard]] bool NewBundle() override { return state != nullptr; }
    void Begin(uint64_t index) override;
    void Update(const void* data, size_t length) override;
    [[nodiscard]] bool Final(uint8_t* digest) override;

private:
    struct Free {
        void operator()(XXH32_state_s* state) const;
    };
    std::unique_ptr<XXH32_state_s, Free> state;
    bool ok = false;
};
