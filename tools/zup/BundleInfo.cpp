/*
 * Gathers a bundle's head fields, its whole-file size and SHA-256, and what its .sig file holds
 * into one ordered JSON object, then prints that object either as indented JSON or as aligned "key
 * value" lines. Info reads the head through EntryScanner, measures the file with MeasureBundle,
 * and has SignatureObject read the signature kept beside the bundle. The ordered object keeps keys
 * in the order Info sets them, so the line output follows that order too. Besides read errors,
 * only a signature check made with a CA file can change the exit status.
 */
#include "tools/zup/BundleInfo.h"

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "file/ReadAll.h"
#include "tools/zup/BundleMeasure.h"
#include "tools/zup/EntryScanner.h"
#include "tools/zup/NameText.h"
#include "tools/zup/SignerNames.h"
#include "tools/zup/StandardStreams.h"
#include "update/SignatureVerifier.h"

namespace zup {

namespace {

// A CA file beyond this is not read, as on the display.
constexpr size_t kMaxCaSize = 1024 * 1024;

// Flushes standard output first, so lines already printed come before the message on standard
// error; the 1 it returns is passed on as the exit status.
int Broken(const std::string& what, const std::string& why) {
    FlushOutput();
    std::fprintf(stderr, "zup: %s: %s\n", what.c_str(), why.c_str());
    return 1;
}

// The CA file is looked at first, as the display does.
SignatureStatus CheckSignature(const std::string& caPath, const std::string& signature,
                               const SignatureManifest& manifest) {
    std::string ca;
    // The size is checked again after reading. A CA file that cannot be read, is over 1 MiB or
    // holds no certificate gives kNoUsableCa before the signature is looked at.
    if (!file::ReadAll(caPath, kMaxCaSize, &ca) || ca.size() > kMaxCaSize ||
        !SignatureVerifier::HoldsCertificate(ca)) {
        return SignatureStatus::kNoUsableCa;
    }
    // The check is made against the manifest measured from the bundle as it is now, so a bundle
    // changed after signing does not check out.
    return SignatureVerifier::Verify(ca, signature, manifest.sha256, manifest.size);
}

nlohmann::ordered_json SignatureObject(const std::string& bundle, const std::string& caPath,
                                       const SignatureManifest& manifest, bool* valid) {
    nlohmann::ordered_json object;
    const std::string path = bundle + ".sig";
    std::string signature;
    // present is just whether ReadAll succeeded within the verifier's signature size limit.
    // Subject and issuer are added only when SignerNames can read them from the signature.
    const bool present = file::ReadAll(path, SignatureVerifier::kMaxSignatureSize, &signature);
    object["present"] = present;
    PutName(&object, "file", path);
    if (present) {
        object["size"] = signature.size();
        SignerNames names;
        if (SignerNames::Read(signature, &names)) {
            PutName(&object, "subject", names.subject);
            PutName(&object, "issuer", names.issuer);
        }
    }
    *valid = true;
    if (!caPath.empty()) {
        // With a CA file but no readable signature, the status is kNoSignatureFile and no check is
        // made.
        const SignatureStatus status = present ? CheckSignature(caPath, signature, manifest)
                                               : SignatureStatus::kNoSignatureFile;
        *valid = status == SignatureStatus::kValid;
        PutName(&object, "ca", caPath);
        object["valid"] = *valid;
        if (!*valid)
            object["reason"] = SignatureStatusText(status);
    }
    return object;
}

// Example: 100 gives "v1.0", 1234 gives "v12.34" and 105 gives "v1.5", since the remainder is not
// zero-padded.
std::string ContentVersionText(unsigned version) {
    // As the display shows it while installing.
    return "v" + std::to_string(version / 100) + "." + std::to_string(version % 100);
}

// Walks the object in insertion order. content_version and head_checksum are each folded into one
// line, any other object becomes one "key.inner" line per field, and strings go through QuotedName
// while numbers and booleans print as JSON.
void PrintLines(const nlohmann::ordered_json& info) {
    const auto text = [](const nlohmann::ordered_json& value) {
        return value.is_string() ? QuotedName(value.get<std::string>()) : value.dump();
    };
    for (const auto& [key, value] : info.items()) {
        if (key == "content_version") {
            // Prints, for example, "content_version  100 (v1.0)".
            std::printf("%-16s %s (%s)\n", key.c_str(), value["number"].dump().c_str(),
                        value["text"].get<std::string>().c_str());
        } else if (key == "head_checksum") {
            // Prints the stored checksum followed by "valid" or "wrong".
            std::printf("%-16s %s (%s)\n", key.c_str(), value["stored"].dump().c_str(),
                        value["valid"].get<bool>() ? "valid" : "wrong");
        } else if (value.is_object()) {
            for (const auto& [inner, field] : value.items())
                std::printf("%-16s %s\n", (key + "." + inner).c_str(), text(field).c_str());
        } else {
            std::printf("%-16s %s\n", key.c_str(), text(value).c_str());
        }
    }
}

}  // namespace

int Info(const std::string& bundle, const std::string& ca, bool json) {
    EntryScanner scanner;
    // The scanner is opened before the file is measured, so a bundle whose head cannot be read is
    // reported with the scanner's own reason.
    if (!scanner.Open(bundle))
        return Broken(bundle, scanner.Error());
    SignatureManifest manifest;
    if (!MeasureBundle(bundle, &manifest))
        return Broken(bundle, "cannot be read whole");
    const bundle::Head& head = scanner.Head();
    nlohmann::ordered_json info;
    PutName(&info, "bundle", bundle);
    // The magic array need not end in a NUL; strnlen stops at its size, so a magic that fills the
    // array is taken whole without reading past it.
    PutName(&info, "magic",
            std::string(reinterpret_cast<const char*>(head.magic),
                        strnlen(reinterpret_cast<const char*>(head.magic), sizeof(head.magic))));
    info["format_version"] = head.version;
    info["type"] = head.type;
    info["file_count"] = head.fileCount;
    info["content_version"] = {{"number", head.contentVersion},
                               {"text", ContentVersionText(head.contentVersion)}};
    // A wrong head checksum is only reported here; it does not change the exit status.
    info["head_checksum"] = {{"stored", head.checksum},
                             {"valid", head.checksum == head.ComputeChecksum()}};
    info["md5"] = Hex(head.digest, sizeof(head.digest));
    info["size"] = manifest.size;
    info["sha256"] = Hex(manifest.sha256.data(), manifest.sha256.size());
    bool valid = true;
    info["signature"] = SignatureObject(bundle, ca, manifest, &valid);
    if (json) {
        std::printf("%s\n", info.dump(2).c_str());
    } else {
        PrintLines(info);
    }
    // valid is false only when a CA file was given and the signature did not check out against it.
    return valid ? 0 : 1;
}

}  // namespace zup
