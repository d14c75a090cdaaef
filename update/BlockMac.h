#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

struct evp_mac_ctx_st;

// SipHash-2-4 under a key drawn for one update, on OpenSSL's libcrypto. The key never leaves
// memory, so whoever supplies the bytes cannot make a different block with the same tag; and it
// runs several times faster than SHA-256 on a core without SHA instructions.
class BlockMac {
public:
    static constexpr size_t kTagSize = 16;
    using Tag = std::array<uint8_t, kTagSize>;

    BlockMac();
    ~BlockMac();
    BlockMac(const BlockMac&) = delete;
    BlockMac& operator=(const BlockMac&) = delete;

    // Draws a new key; false when none could be had (then no tag can be made).
    [[nodiscard]] bool NewKey();
    // Tag of one block under the current key; false when libcrypto failed.
    [[nodiscard]] bool Compute(const void* data, size_t length, Tag* tag);
    // The same, fed in parts: Begin, any number of Update calls, Final.
    void Begin();
    void Update(const void* data, size_t length);
    [[nodiscard]] bool Final(Tag* tag);

private:
    struct Free {
        void operator()(evp_mac_ctx_st* context) const;
    };
    std::unique_ptr<evp_mac_ctx_st, Free> context;
    std::array<uint8_t, 16> key{};
    bool keyed = false;
    bool ok = false;
};
