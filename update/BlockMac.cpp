/*
 * Tags a block with ChaCha20-Poly1305 by passing the whole block as additional data and encrypting
 * nothing, so the only output is the Poly1305 tag. One cipher context is made at construction and
 * reused: NewBundle draws a fresh key, Begin rekeys the context with the block's nonce, Update
 * feeds the bytes and Final emits the tag. Final clears ok, so each tag needs its own Begin.
 */
#include "update/BlockMac.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

#include "update/LibCrypto.h"

namespace {

constexpr size_t kNonceSize = 12;

EVP_CIPHER_CTX* NewContext() {
    UseLibCrypto();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (context != nullptr &&
        EVP_EncryptInit_ex(context, EVP_chacha20_poly1305(), nullptr, nullptr, nullptr) != 1) {
        EVP_CIPHER_CTX_free(context);
        return nullptr;
    }
    return context;
}

}  // namespace

void BlockMac::Free::operator()(evp_cipher_ctx_st* c) const {
    EVP_CIPHER_CTX_free(c);
}

BlockMac::BlockMac() : context(NewContext()) {}

BlockMac::~BlockMac() {
    // The key is wiped before the object's memory is given up, so it does not linger there.
    OPENSSL_cleanse(key.data(), key.size());
}

bool BlockMac::NewBundle() {
    // Without a context nothing is drawn and keyed stays false, so every Begin fails until a key
    // is had.
    keyed = context != nullptr && RAND_priv_bytes(key.data(), static_cast<int>(key.size())) == 1;
    return keyed;
}

void BlockMac::Begin(uint64_t index) {
    // Each block its own nonce: a key is never used twice with the same one.
    uint8_t nonce[kNonceSize] = {};
    // The index goes little-endian into the first eight nonce bytes and the last four stay zero:
    // block 3 gives 03 followed by eleven zero bytes.
    for (size_t i = 0; i < 8; ++i)
        nonce[i] = static_cast<uint8_t>(index >> (8 * i));
    ok = keyed && EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce) == 1;
}

void BlockMac::Update(const void* data, size_t length) {
    int unused = 0;
    if (ok && length > 0) {
        // A null output buffer makes libcrypto take the bytes as additional data; a length above
        // INT_MAX fails instead of being cut short by the cast.
        ok = length <= INT_MAX && EVP_EncryptUpdate(context.get(), nullptr, &unused,
                                                    static_cast<const unsigned char*>(data),
                                                    static_cast<int>(length)) == 1;
    }
}

bool BlockMac::Final(uint8_t* tag) {
    // Nothing was encrypted, so no ciphertext comes out; none only gives the final call somewhere
    // to write.
    uint8_t none[16];
    int unused = 0;
    const bool done = ok && EVP_EncryptFinal_ex(context.get(), none, &unused) == 1 &&
                      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_AEAD_GET_TAG,
                                          static_cast<int>(kTagSize), tag) == 1;
    ok = false;
    return done;
}
