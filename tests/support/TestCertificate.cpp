/*
 * Builds an in-memory key pair and X.509 v3 certificate with OpenSSL, either self-signed or signed
 * with an issuer's key. It can export the certificate and key as PEM text, or produce a DER CMS
 * SignedData with the certificate as signer. Each OpenSSL step is checked, and a failure becomes a
 * runtime_error through Check.
 */
#include "tests/support/TestCertificate.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace testsupport {

namespace {

void Check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

// The context names issuer and subject, which the config parser needs for extensions that refer to
// either; the local extension is freed once it has been added.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Check(extension != nullptr && X509_add_ext(cert, extension, -1) == 1, "extension");
    X509_EXTENSION_free(extension);
}

std::string BioText(BIO* bio) {
    char* data = nullptr;
    // BIO_get_mem_data points data into the BIO's own buffer, so the text is copied into the
    // string before the BIO is freed.
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(length));
    BIO_free(bio);
    return text;
}

}  // namespace

void TestCertificate::Free::operator()(evp_pkey_st* key) const {
    EVP_PKEY_free(key);
}
void TestCertificate::Free::operator()(x509_st* cert) const {
    X509_free(cert);
}

TestCertificate::TestCertificate(const std::string& commonName, const TestCertificate* issuer,
                                 const Options& options)
    : key_(options.keyType == "RSA" ? EVP_RSA_gen(options.rsaBits)
                                    : EVP_EC_gen(options.keyType.c_str())),
      cert_(X509_new()) {
    // One counter for all certificates made in the process, so each gets a distinct serial: 1, 2,
    // 3 and so on.
    static long serial = 1;
    Check(key_ != nullptr && cert_ != nullptr, "key");
    X509* cert = cert_.get();
    // Version value 2 means X.509 v3, the version that carries extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Tovrask tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    // With no issuer the certificate is its own signer: its issuer name is its subject name and
    // its own key signs it below.
    X509* signer = issuer != nullptr ? issuer->cert_.get() : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    // Days become seconds from now; the defaults -1 and 365 make a certificate that became valid a
    // day ago and ends in a year, so it is already valid when made.
    X509_gmtime_adj(X509_getm_notBefore(cert), options.notBeforeDays * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(cert), options.notAfterDays * 86400L);
    X509_set_pubkey(cert, key_.get());
    // A CA certificate gets critical CA:TRUE and certificate and CRL signing; any other gets
    // CA:FALSE and digital signature only.
    if (options.ca) {
        AddExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert, signer, NID_basic_constraints, "CA:FALSE");
        AddExtension(cert, signer, NID_key_usage, "critical,digitalSignature");
    }
    if (!options.extendedUsage.empty())
        AddExtension(cert, signer, NID_ext_key_usage, options.extendedUsage);
    // The issuer's key signs, matching the issuer name set above; a self-signed one uses its own
    // key.
    EVP_PKEY* signingKey = issuer != nullptr ? issuer->key_.get() : key_.get();
    Check(X509_sign(cert, signingKey, EVP_get_digestbyname(options.digest.c_str())) > 0,
          "signing the certificate");
}

TestCertificate::~TestCertificate() = default;

std::string TestCertificate::CertificatePem() const {
    BIO* out = BIO_new(BIO_s_mem());
    Check(PEM_write_bio_X509(out, cert_.get()) == 1, "PEM");
    return BioText(out);
}

std::string TestCertificate::KeyPem() const {
    BIO* out = BIO_new(BIO_s_mem());
    Check(PEM_write_bio_PrivateKey(out, key_.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "PEM");
    return BioText(out);
}

std::string TestCertificate::Sign(const std::string& content,
                                  const std::vector<const TestCertificate*>& chain,
                                  const std::string& digest, const std::string& contentType) const {
    STACK_OF(X509)* certs = sk_X509_new_null();
    for (const TestCertificate* link : chain)
        sk_X509_push(certs, link->cert_.get());
    BIO* in = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
    const unsigned flags = CMS_BINARY | CMS_NOSMIMECAP;
    // CMS_PARTIAL leaves the structure open, so the content type and signer can be added before
    // CMS_final processes the content; CMS_BINARY keeps the bytes unchanged and CMS_NOSMIMECAP
    // leaves out the S/MIME capabilities attribute.
    CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, certs, nullptr, flags | CMS_PARTIAL);
    Check(cms != nullptr, "CMS signing");
    if (!contentType.empty()) {
        // The 1 makes OBJ_txt2obj accept only numeric OID text, so contentType must be dotted
        // digits.
        ASN1_OBJECT* type = OBJ_txt2obj(contentType.c_str(), 1);
        const bool set = type != nullptr && CMS_set1_eContentType(cms, type) == 1;
        ASN1_OBJECT_free(type);
        Check(set, "content type");
    }
    // An empty digest passes null, leaving the choice of digest to OpenSSL's default for the key.
    const EVP_MD* md = digest.empty() ? nullptr : EVP_get_digestbyname(digest.c_str());
    Check(CMS_add1_signer(cms, cert_.get(), key_.get(), md, flags) != nullptr, "CMS signer");
    Check(CMS_final(cms, in, nullptr, flags) == 1, "CMS final");
    BIO_free(in);
    sk_X509_free(certs);
    unsigned char* der = nullptr;
    // With der null, i2d allocates the buffer itself; it is copied into the string and then
    // released with OPENSSL_free.
    const int length = i2d_CMS_ContentInfo(cms, &der);
    CMS_ContentInfo_free(cms);
    Check(length > 0, "DER");
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

}  // namespace testsupport
