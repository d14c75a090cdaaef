#include "update/BlockChecksum.h"

#include <xxhash.h>

void BlockChecksum::Free::operator()(XXH32_state_s* s) const {
    XXH32_freeState(s);
}

BlockChecksum::BlockChecksum() : state(XXH32_createState()) {}

BlockChecksum::~BlockChecksum() = default;

void BlockChecksum::Begin(uint64_t) {
    // No seed per block: bytes served at another block's place are other bytes, and caught as such.
    ok = state != nullptr && XXH32_reset(state.get(), 0) == XXH_OK;
}

void BlockChecksum::Update(const void* data, size_t length) {
    if (ok)
        ok = XXH32_update(state.get(), data, length) == XXH_OK;
}

bool BlockChecksum::Final(uint8_t* digest) {
    const bool done = ok;
    ok = false;
    if (!done)
        return false;
    const XXH32_hash_t sum = XXH32_digest(state.get());
    for (size_t i = 0; i < kSize; ++i)
        digest[i] = static_cast<uint8_t>(sum >> (8 * i));
    return true;
}
