/*
 * Signs a bundle. Reads the signer's certificate, private key and any chain from PEM files, checks
 * that the key belongs to the certificate, then measures the bundle and makes a CMS signature over
 * the manifest text of its SHA-256 and size. The DER result is written through StagedFile to
 * BUNDLE.sig. Every input is read and checked before the bundle is measured, and each failure goes
 * through Failed, which also empties OpenSSL's error queue.
 */
#include "tools/zup/BundleSigner.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "file/FileC.h"
#include "file/ReadAll.h"
#include "platform/FileSystem.h"
#include "tools/zup/BundleMeasure.h"
#include "tools/zup/StagedFile.h"
#include "tools/zup/StandardStreams.h"
#include "update/CryptoPointers.h"
#include "update/LibCrypto.h"
#include "update/Sha256.h"
#include "update/SignatureManifest.h"
#include "update/SignatureVerifier.h"

namespace zup {

namespace {

struct FreeCerts {
    // Frees each certificate on the stack and then the stack itself, so certificates pushed onto
    // the chain are owned by it.
    void operator()(STACK_OF(X509) * certs) const { sk_X509_pop_free(certs, X509_free); }
};

// what is empty when why names its file itself.
int Failed(const std::string& what, const char* why) {
    FlushOutput();
    std::fprintf(stderr, "zup: %s%s%s\n", what.c_str(), what.empty() ? "" : ": ", why);
    // Empties OpenSSL's error queue, so errors from this attempt do not carry over to later calls.
    ERR_clear_error();
    return 1;
}

// Certificates and keys are small; anything larger is not one.
constexpr size_t kMaxPemSize = 1024 * 1024;

// A PEM file's text as a memory stream, which keeps it alive; null when it cannot be read.
struct PemFile {
    explicit PemFile(const std::string& path) {
        // A file over 1 MiB leaves bio null, and the caller then reports that no certificate or
        // key can be read from it.
        if (file::ReadRegularFile(path, kMaxPemSize, &text) && text.size() <= kMaxPemSize)
            bio.reset(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    }
    // The memory stream reads text in place, so text lives in the same object as bio.
    std::string text;
    crypto::Bio bio;
};

}  // namespace

int Sign(const std::string& bundle, const std::string& certPath, const std::string& keyPath,
         const std::string& chainPath) {
    UseLibCrypto();
    const PemFile certFile(certPath);
    crypto::Certificate cert(
        certFile.bio ? PEM_read_bio_X509(certFile.bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (cert == nullptr)
        return Failed(certPath, "no certificate (PEM) can be read");
    const PemFile keyFile(keyPath);
    crypto::Key key(keyFile.bio
                        ? PEM_read_bio_PrivateKey(keyFile.bio.get(), nullptr, nullptr, nullptr)
                        : nullptr);
    if (key == nullptr)
        return Failed(keyPath, "no private key (PEM) can be read");
    if (X509_check_private_key(cert.get(), key.get()) != 1)
        return Failed(keyPath, "is not the key of the certificate");
    // An empty stack is passed to CMS_sign even when no chain file is given.
    std::unique_ptr<STACK_OF(X509), FreeCerts> chain(sk_X509_new_null());
    if (chain == nullptr)
        return Failed(bundle, "out of memory");
    if (!chainPath.empty()) {
        const PemFile chainFile(chainPath);
        if (chainFile.bio == nullptr)
            return Failed(chainPath, "cannot read");
        // Reads certificates until no more parse. Each one pushed becomes owned by the stack.
        while (X509* link = PEM_read_bio_X509(chainFile.bio.get(), nullptr, nullptr, nullptr)) {
            // A certificate that could not be pushed is not on the stack, so it is freed here.
            if (sk_X509_push(chain.get(), link) <= 0) {
                X509_free(link);
                return Failed(bundle, "out of memory");
            }
        }
        // A chain file holding no certificate is an error rather than an empty chain.
        if (sk_X509_num(chain.get()) == 0)
            return Failed(chainPath, "no certificate (PEM) can be read");
    }

    SignatureManifest manifest;
    if (!MeasureBundle(bundle, &manifest))
        return Failed(bundle, "cannot read");
    // What gets signed is the manifest text, not the bundle bytes, so a verifier needs only the
    // SHA-256 and size it measures itself.
    const std::string text = manifest.Text();
    crypto::Bio content(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    // CMS_BINARY: the manifest is signed byte for byte; no S/MIME capabilities, which only make
    // the file larger.
    crypto::Cms cms(content ? CMS_sign(cert.get(), key.get(), chain.get(), content.get(),
                                       CMS_BINARY | CMS_NOSMIMECAP)
                            : nullptr);
    if (cms == nullptr)
        return Failed(bundle, "cannot be signed with that key");
    unsigned char* der = nullptr;
    // i2d_CMS_ContentInfo allocates der. Its bytes are copied into the vector and then freed with
    // OPENSSL_free.
    const int length = i2d_CMS_ContentInfo(cms.get(), &der);
    if (length <= 0)
        return Failed(bundle, "cannot be signed with that key");
    const std::vector<uint8_t> signature(der, der + length);
    OPENSSL_free(der);
    // A signature larger than the verifier will read is refused here, so it is never written.
    if (signature.size() > SignatureVerifier::kMaxSignatureSize)
        return Failed(bundle, "signature over 64 KiB (too many chain certificates)");

    // Written beside it and renamed: a signature that was there stays whole until replaced.
    const std::string out = bundle + ".sig";
    StagedFile staged;
    std::string error;
    // StagedFile's error already names its file, so no what is passed.
    if (!staged.Create(out, &error))
        return Failed("", error.c_str());
    file::FileC sig;
    bool written = sig.Open(staged.TemporaryPath(), "w");
    written = written && sig.Write(signature.data(), static_cast<int>(signature.size())) ==
                             static_cast<int>(signature.size());
    // Close runs even after a failed write, and a failed close also counts as a failure.
    written = sig.Close() && written;
    if (!written)
        return Failed(out, std::strerror(errno));
    // Only now does the new signature take the place of any earlier BUNDLE.sig.
    if (!staged.Commit(&error))
        return Failed("", error.c_str());
    ERR_clear_error();
    return 0;
}

}  // namespace zup
