#include "update/BlockMac.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include "update/LibCrypto.h"

namespace {

EVP_MAC_CTX* NewContext() {
    UseLibCrypto();
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
    if (mac == nullptr)
        return nullptr;
    EVP_MAC_CTX* context = EVP_MAC_CTX_new(mac);
    EVP_MAC_free(mac);  // the context keeps its own reference
    return context;
}

}  // namespace

void BlockMac::Free::operator()(evp_mac_ctx_st* c) const {
    EVP_MAC_CTX_free(c);
}

BlockMac::BlockMac() : context(NewContext()) {}

BlockMac::~BlockMac() {
    OPENSSL_cleanse(key.data(), key.size());
}

bool BlockMac::NewKey() {
    keyed = context != nullptr && RAND_priv_bytes(key.data(), static_cast<int>(key.size())) == 1;
    return keyed;
}

void BlockMac::Begin() {
    size_t size = kTagSize;
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
                                 OSSL_PARAM_construct_end()};
    ok = keyed && EVP_MAC_init(context.get(), key.data(), key.size(), params) == 1;
}

void BlockMac::Update(const void* data, size_t length) {
    if (ok && length > 0)
        ok = EVP_MAC_update(context.get(), static_cast<const unsigned char*>(data), length) == 1;
}

bool BlockMac::Final(Tag* tag) {
    size_t size = 0;
    const bool done = ok && EVP_MAC_final(context.get(), tag->data(), &size, tag->size()) == 1 &&
                      size == kTagSize;
    ok = false;
    return done;
}

bool BlockMac::Compute(const void* data, size_t length, Tag* tag) {
    Begin();
    Update(data, length);
    return Final(tag);
}
