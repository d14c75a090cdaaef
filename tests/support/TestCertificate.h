#pragma once

#include <memory>
#include <string>
#include <vector>

struct evp_pkey_st;
struct x509_st;

namespace testsupport {

// A key pair and its certificate, made in memory for a test (EC P-256): a self-signed root, or
// one issued by another. Never meant for anything but tests.
class TestCertificate {
public:
    struct Options {
        bool ca = false;
        // Validity, in days from now.
        long notBeforeDays = -1;
        long notAfterDays = 365;
        // An extended key usage ("codeSigning", "emailProtection"), or none.
        std::string extendedUsage;
        // "P-256", "P-384", "prime192v1" (any curve), or "RSA" with rsaBits.
        std::string keyType = "P-256";
        unsigned rsaBits = 2048;
        // The digest the issuer signs the certificate with ("SHA256", "SHA1", "MD5").
        std::string digest = "SHA256";
    };

    // issuer null: self-signed.
    TestCertificate(const std::string& commonName, const TestCertificate* issuer,
                    const Options& options);
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    std::string CertificatePem() const;
    std::string KeyPem() const;
    // A CMS SignedData in DER over content (attached, binary), with the chain's certificates.
    // digest: the signer's digest; contentType: the OID of what is signed (empty: data).
    std::string Sign(const std::string& content,
                     const std::vector<const TestCertificate*>& chain = {},
                     const std::string& digest = "", const std::string& contentType = "") const;

private:
    struct Free {
        void operator()(evp_pkey_st* key) const;
        void operator()(x509_st* cert) const;
    };
    std::unique_ptr<evp_pkey_st, Free> key_;
    std::unique_ptr<x509_st, Free> cert_;
};

}  // namespace testsupport
