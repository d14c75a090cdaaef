#pragma once

#include <string>

namespace zup {

// Who signed a bundle, as its signature file says, before anything is verified.
struct SignerNames {
    std::string subject;  // RFC 2253 form
    std::string issuer;
    // False when the signature (CMS, DER) cannot be read or does not hold its signer's
    // certificate.
    static bool Read(const std::string& signature, SignerNames* names);
};

}  // namespace zup
