#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "update/BlockDigest.h"

struct evp_cipher_ctx_st;

// A tag for each block of a bundle, under a key drawn for one update: ChaCha20-Poly1305 (RFC 8439)
// with the block as the additional data, nothing encrypted, and the block's index as the nonce.
// The key never leaves memory, so whoever supplies the bytes cannot make another block with the
// same tag. On a core without SHA or AES instructions it runs faster than the bundle's MD5 (and
// about three times SHA-256); on x86-64 at several GB/s.
class BlockMac : public BlockDigest {
public:
    static constexpr size_t kTagSize = 16;

    BlockMac();
    ~BlockMac() override;
    BlockMac(const BlockMac&) = delete;
    BlockMac& operator=(const BlockMac&) = delete;

    size_t Size() const override { return kTagSize; }
    // Draws a new key; false when none could be had (then no tag can be made).
    [[nodiscard]] bool NewBundle() override;
    void Begin(uint64_t index) override;
    void Update(const void* data, size_t length) override;
    // The tag under the current key; false when libcrypto failed.
    [[nodiscard]] bool Final(uint8_t* tag) override;

private:
    struct Free {
        void operator()(evp_cipher_ctx_st* context) const;
    };
    std::unique_ptr<evp_cipher_ctx_st, Free> context;
    std::array<uint8_t, 32> key{};
    bool keyed = false;
    bool ok = false;
};
