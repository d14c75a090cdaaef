#include "update/BundleSignature.h"

#include "file/ReadAll.h"
#include "update/SignatureVerifier.h"

namespace {

// A CA file beyond this is not read: hundreds of certificates, far more than a fleet needs.
constexpr size_t kMaxCaSize = 1024 * 1024;

}  // namespace

void BundleSignature::Begin() {
    fed = 0;
    if (Required())
        sha256.Init();
}

void BundleSignature::Update(const void* data, size_t length) {
    // Without a CA file the verification costs what it always did.
    if (!Required())
        return;
    sha256.Update(data, length);
    fed += length;
}

bool BundleSignature::ReadAuthority(const std::string& path, std::string* ca) {
    return file::ReadRegularFile(path, kMaxCaSize, ca) && ca->size() <= kMaxCaSize;
}

bool BundleSignature::UsableAuthority(const std::string& path) {
    std::string ca;
    return ReadAuthority(path, &ca) &&
           SignatureVerifier::CheckAuthority(ca) == SignatureStatus::kValid;
}

SignatureStatus BundleSignature::Check(const std::string& bundlePath) {
    reason.clear();
    std::string ca;
    // Both are opened as regular files only: a FIFO, a device or a link (onto the stick, say) put
    // there would block the display or let the stick choose the CA.
    if (!ReadAuthority(caPath, &ca) || !SignatureVerifier::HoldsCertificate(ca)) {
        return SignatureStatus::kNoUsableCa;
    }
    std::string signature;
    if (!file::ReadRegularFile(bundlePath + ".sig", SignatureVerifier::kMaxSignatureSize,
                               &signature)) {
        return SignatureStatus::kNoSignatureFile;
    }
    Sha256::Digest digest;
    if (!sha256.Final(&digest))
        return SignatureStatus::kDigestMismatch;
    return SignatureVerifier::Verify(ca, signature, digest, fed, &reason);
}
