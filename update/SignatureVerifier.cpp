#include "update/SignatureVerifier.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <climits>
#include <memory>

#include "update/CryptoPointers.h"
#include "update/LibCrypto.h"
#include "update/SignatureManifest.h"

namespace {

using crypto::Bio;
using crypto::Cms;
using crypto::Store;

// The floor for keys and digests alike: 112-bit security (RSA and DSA from 2048 bits, EC from
// 224, no MD5 or SHA-1). What is under it can be forged with means within reach of a determined
// attacker within the display's service life.
constexpr int kFloorBits = 112;

// Its key, and the digest it was signed with, at or above the floor.
bool MeetsFloor(X509* cert) {
    EVP_PKEY* key = X509_get0_pubkey(cert);
    int digestBits = 0;
    return key != nullptr && EVP_PKEY_get_security_bits(key) >= kFloorBits &&
           X509_get_signature_info(cert, nullptr, nullptr, &digestBits, nullptr) == 1 &&
           digestBits >= kFloorBits;
}

// Every certificate the signature carries, and the digests of its signers.
bool SignatureMeetsFloor(CMS_ContentInfo* cms) {
    STACK_OF(X509)* certs = CMS_get1_certs(cms);
    bool strong = true;
    for (int i = 0; i < sk_X509_num(certs); ++i)
        strong = strong && MeetsFloor(sk_X509_value(certs, i));
    sk_X509_pop_free(certs, X509_free);
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
    for (int i = 0; i < sk_CMS_SignerInfo_num(signers); ++i) {
        X509_ALGOR* digest = nullptr;
        CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(signers, i), nullptr, nullptr, &digest,
                                 nullptr);
        const EVP_MD* md =
            digest != nullptr ? EVP_get_digestbynid(OBJ_obj2nid(digest->algorithm)) : nullptr;
        // A digest of n bits resists collisions to n / 2.
        strong = strong && md != nullptr && EVP_MD_get_size(md) * 8 / 2 >= kFloorBits;
    }
    return strong;
}

// Every certificate of the PEM text as a trust anchor; null when there is none. weak: one of them
// is under the floor.
Store LoadAuthorities(const std::string& pem, bool* weak = nullptr) {
    if (pem.size() > INT_MAX)
        return nullptr;
    Store store(X509_STORE_new());
    Bio in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (store == nullptr || in == nullptr)
        return nullptr;
    int count = 0;
    while (X509* cert = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)) {
        if (weak != nullptr && !MeetsFloor(cert))
            *weak = true;
        if (X509_STORE_add_cert(store.get(), cert) == 1)
            ++count;
        X509_free(cert);
    }
    // The loop ends on the text's end, which libcrypto records as an error: no reason of a check.
    ERR_clear_error();
    if (count == 0)
        return nullptr;
    // No trusted clock on the display; any certificate of the file may be the anchor; the
    // signer's purposes and key usages are the signing organisation's business.
    X509_STORE_set_flags(store.get(), X509_V_FLAG_NO_CHECK_TIME | X509_V_FLAG_PARTIAL_CHAIN);
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
    return store;
}

// A SignedData in DER, nothing behind it, with its content attached.
Cms ParseSignedData(const std::string& signature) {
    if (signature.empty() || signature.size() > SignatureVerifier::kMaxSignatureSize)
        return nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(signature.data());
    const auto* end = p + signature.size();
    Cms cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(signature.size())));
    if (cms == nullptr || p != end || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
        return nullptr;
    // What is signed is plain data: the manifest, nothing a library would interpret.
    if (OBJ_obj2nid(CMS_get0_eContentType(cms.get())) != NID_pkcs7_data)
        return nullptr;
    ASN1_OCTET_STRING** content = CMS_get0_content(cms.get());
    if (content == nullptr || *content == nullptr)
        return nullptr;
    return cms;
}

SignatureStatus AuthorityStatus(const Store& store, bool weak) {
    if (store == nullptr)
        return SignatureStatus::kNoUsableCa;
    // A display whose own CA is under the floor trusts nothing until it is given a good one.
    return weak ? SignatureStatus::kWeakAlgorithm : SignatureStatus::kValid;
}

SignatureStatus Check(const std::string& caPem, const std::string& signature,
                      const Sha256::Digest& sha256, uint64_t size) {
    bool weakCa = false;
    const Store store = LoadAuthorities(caPem, &weakCa);
    const SignatureStatus authority = AuthorityStatus(store, weakCa);
    if (authority != SignatureStatus::kValid)
        return authority;
    const Cms cms = ParseSignedData(signature);
    if (cms == nullptr)
        return SignatureStatus::kMalformed;
    if (!SignatureMeetsFloor(cms.get()))
        return SignatureStatus::kWeakAlgorithm;
    Bio out(BIO_new(BIO_s_mem()));
    if (out == nullptr)
        return SignatureStatus::kNotTrusted;
    // CMS_BINARY: the manifest is compared byte for byte, with no line-end conversion.
    if (CMS_verify(cms.get(), nullptr, store.get(), nullptr, out.get(), CMS_BINARY) != 1)
        return SignatureStatus::kNotTrusted;
    char* text = nullptr;
    const long length = BIO_get_mem_data(out.get(), &text);
    SignatureManifest manifest;
    if (length < 0 || !SignatureManifest::Parse(reinterpret_cast<const uint8_t*>(text),
                                                static_cast<size_t>(length), &manifest)) {
        return SignatureStatus::kMalformed;
    }
    if (manifest.size != size || manifest.sha256 != sha256)
        return SignatureStatus::kDigestMismatch;
    return SignatureStatus::kValid;
}

}  // namespace

bool SignatureVerifier::HoldsCertificate(const std::string& caPem) {
    UseLibCrypto();
    const bool holds = LoadAuthorities(caPem) != nullptr;
    ERR_clear_error();
    return holds;
}

SignatureStatus SignatureVerifier::CheckAuthority(const std::string& caPem) {
    UseLibCrypto();
    bool weak = false;
    const Store store = LoadAuthorities(caPem, &weak);
    const SignatureStatus status = AuthorityStatus(store, weak);
    ERR_clear_error();
    return status;
}

SignatureStatus SignatureVerifier::Verify(const std::string& caPem, const std::string& signature,
                                          const Sha256::Digest& sha256, uint64_t size,
                                          std::string* reason) {
    UseLibCrypto();
    const SignatureStatus status = Check(caPem, signature, sha256, size);
    if (reason != nullptr) {
        reason->clear();
        const unsigned long first = ERR_peek_error();
        if (status != SignatureStatus::kValid && first != 0) {
            char text[256];
            ERR_error_string_n(first, text, sizeof(text));
            reason->assign(text);
        }
    }
    // Nothing of this check may linger for the next one.
    ERR_clear_error();
    return status;
}
