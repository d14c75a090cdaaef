/*
 * Reads a DER CMS signature from memory, takes its first signer info, and looks among the
 * certificates embedded in the signature for the one that matches it. The subject and issuer of
 * that certificate are formatted in RFC 2253 form. Nothing is verified.
 */
#include "tools/zup/SignerNames.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>

#include "update/CryptoPointers.h"
#include "update/LibCrypto.h"

namespace zup {

namespace {

struct FreeCerts {
    void operator()(STACK_OF(X509) * certs) const { sk_X509_pop_free(certs, X509_free); }
};

std::string NameText(const X509_NAME* name) {
    crypto::Bio out(BIO_new(BIO_s_mem()));
    if (out == nullptr || X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253) < 0)
        return "";
    char* data = nullptr;
    const long length = BIO_get_mem_data(out.get(), &data);
    // A name that cannot be printed leaves its field empty rather than failing Read.
    return length > 0 ? std::string(data, static_cast<size_t>(length)) : "";
}

}  // namespace

bool SignerNames::Read(const std::string& signature, SignerNames* names) {
    UseLibCrypto();
    // BIO_new_mem_buf takes an int length, so larger signatures are refused rather than truncated.
    if (signature.size() > INT_MAX)
        return false;
    crypto::Bio in(BIO_new_mem_buf(signature.data(), static_cast<int>(signature.size())));
    crypto::Cms cms(in ? d2i_CMS_bio(in.get(), nullptr) : nullptr);
    bool found = false;
    if (cms != nullptr) {
        STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
        // get1 returns a new stack holding references, which FreeCerts releases one by one; the
        // signer infos from get0 stay owned by the CMS object.
        std::unique_ptr<STACK_OF(X509), FreeCerts> certs(CMS_get1_certs(cms.get()));
        if (signers != nullptr && sk_CMS_SignerInfo_num(signers) > 0 && certs != nullptr) {
            CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, 0);
            for (int i = 0; !found && i < sk_X509_num(certs.get()); ++i) {
                X509* cert = sk_X509_value(certs.get(), i);
                if (CMS_SignerInfo_cert_cmp(signer, cert) == 0) {
                    names->subject = NameText(X509_get_subject_name(cert));
                    names->issuer = NameText(X509_get_issuer_name(cert));
                    found = true;
                }
            }
        }
    }
    // Parse failures here leave nothing on OpenSSL's error queue for later calls to report.
    ERR_clear_error();
    return found;
}

}  // namespace zup
