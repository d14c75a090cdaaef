/*
 * Defines the digest interface's destructor and a one-call block digest that runs Begin, Update
 * and Final in turn.
 */
#include "update/BlockDigest.h"

BlockDigest::~BlockDigest() = default;

bool BlockDigest::Compute(uint64_t index, const void* data, size_t length, uint8_t* digest) {
    Begin(index);
    Update(data, length);
    return Final(digest);
}
