// Signed bundles through the reader: which signatures a CA file lets through, the lines and the
// code of a refusal, and that the SHA-256 rides along the MD5's steps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/update/BundleFixture.h"
#include "tests/update/SigningFixture.h"
#include "update/BlockPins.h"
#include "update/BundleError.h"
#include "update/SignatureManifest.h"

using fixture::Bundle;
using fixture::SignFile;
using fixture::StepRun;
using fixture::Steps;
using fixture::TestSigners;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Lets a case tell whether it is building the signature path or a CA path, so a link can point to
// the matching good file.
bool EndsWithSig(const std::string& path) {
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".sig") == 0;
}

// Each test gets a fresh temporary directory, with the test CA's certificate written to
// zup-ca.pem. It also gets one reader that every Verify call uses, so the cases in a loop run one
// after another on the same reader.
class SignatureTest : public ::testing::Test {
protected:
    SignatureTest() : reader(0) {
        fixture::UseTargetSystem();
        EXPECT_TRUE(WriteFile(Ca(), TestSigners().root.CertificatePem()));
    }

    std::string Ca() const { return dir / "zup-ca.pem"; }
    std::string Path() const { return dir / "b.zup"; }
    // A bundle of a few chunks, so that the digest covers more than one step.
    std::string MakeBundle(const std::string& text = "new kernel") {
        return Bundle(Path())
            .File("boot/zImage", std::string(20000, 'k') + text)
            .File("etc/hostname", "arvel\n")
            .Finish();
    }
    // Sets the CA path before each run; an empty path means no CA at all. The returned StepRun's
    // results, states and output are what the tests compare.
    StepRun Verify(const std::string& ca) {
        reader.SetSignatureAuthority(ca);
        reader.SetBundlePath(Path());
        return Steps(reader, &BundleReader::VerifyStep);
    }
    // A refusal must end on the signature error code and leave the reader in state -1 with that
    // error. The specific reason and then the generic error text must be the last two lines
    // printed, and the success line must never appear.
    void ExpectRefused(const StepRun& run, const char* why) {
        EXPECT_EQ(run.Last(), kErrorSignature);
        EXPECT_EQ(reader.State(), -1);
        EXPECT_EQ(reader.Error(), kErrorSignature);
        const std::string tail =
            std::string("Signature error: ") + why + "\nInvalid signature of the bundle file.\n";
        ASSERT_GE(run.out.size(), tail.size()) << run.out;
        EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << run.out;
        EXPECT_EQ(run.out.find("Verify success."), std::string::npos);
    }

    TempDir dir;
    BundleReader reader;
};

// Only the chain up to the CA counts: validity dates and key purposes are not checked here, and a
// signature made by the root certificate itself is accepted. In the intermediate case the
// intermediate's certificate is carried inside the signature.
TEST_F(SignatureTest, AcceptedSignersLeadToTheCaWhateverTheirDatesAndPurposes) {
    const fixture::Signers& s = TestSigners();
    struct Case {
        const char* name;
        const testsupport::TestCertificate& signer;
        std::vector<const testsupport::TestCertificate*> chain;
    };
    const Case cases[] = {
        {"issued by the CA", s.leaf, {}},
        {"through an intermediate", s.viaIntermediate, {&s.intermediate}},
        {"expired", s.expired, {}},
        {"not yet valid", s.notYetValid, {}},
        {"code signing without e-mail protection", s.codeSigning, {}},
        {"the CA itself", s.root, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeBundle();
        SignFile(Path(), c.signer, c.chain);
        const StepRun run = Verify(Ca());
        EXPECT_EQ(run.Last(), 101) << run.out;
        EXPECT_EQ(reader.State(), 3);
        EXPECT_NE(run.out.find("Verify success.\n"), std::string::npos);
        // On success no printed line mentions a signature at all.
        EXPECT_EQ(run.out.find("Signature"), std::string::npos);
    }
}

TEST_F(SignatureTest, RefusedSignatures) {
    const fixture::Signers& s = TestSigners();
    using Prepare = std::function<void()>;
    const auto resealed = [this](const std::function<void(std::string&)>& change) {
        // A forger keeps the bundle's own checks right: only the signature can tell.
        std::string bytes = ReadFile(Path());
        change(bytes);
        // Seal recomputes the bundle's own checks over the changed bytes. Verify therefore gets
        // past them and reaches the comparison with the signed manifest.
        bundle::Seal(reinterpret_cast<uint8_t*>(&bytes[0]), bytes.size());
        ASSERT_TRUE(WriteFile(Path(), bytes));
    };
    // Edits the detached signature, whose path is the bundle path with .sig appended.
    const auto sigBytes = [this](const std::function<void(std::string&)>& change) {
        std::string bytes = ReadFile(Path() + ".sig");
        change(bytes);
        ASSERT_TRUE(WriteFile(Path() + ".sig", bytes));
    };
    struct Case {
        const char* name;
        Prepare prepare;
        const char* why;
    };
    // Each case names the reason the reader must print: no signature file, a chain that does not
    // lead to the CA, a manifest that does not match the bundle, or bytes that do not parse as a
    // signature or a manifest.
    const Case cases[] = {
        {"no signature file", [] {}, "no signature file."},
        {"signed by another CA", [&] { SignFile(Path(), s.otherLeaf, {&s.otherRoot}); },
         "not trusted."},
        {"intermediate left out", [&] { SignFile(Path(), s.viaIntermediate); }, "not trusted."},
        {"signature of another bundle",
         [&] {
             // The other bundle differs by one trailing byte. Its signature is therefore valid,
             // but it describes different content.
             ASSERT_TRUE(WriteFile(dir / "other.zup", ReadFile(Path()) + "x"));
             SignFile(dir / "other.zup", s.leaf);
             ASSERT_TRUE(WriteFile(Path() + ".sig", ReadFile(dir / "other.zup.sig")));
         },
         "digest mismatch."},
        {"one byte changed after signing",
         [&] {
             SignFile(Path(), s.leaf);
             // Flips the lowest bit of the third byte from the end.
             resealed([](std::string& b) { b[b.size() - 3] ^= 1; });
         },
         "digest mismatch."},
        {"truncated after signing",
         [&] {
             SignFile(Path(), s.leaf);
             // Dropping seven bytes changes the size as well as the digest, and the reader reports
             // both as a digest mismatch.
             resealed([](std::string& b) { b.resize(b.size() - 7); });
         },
         "digest mismatch."},
        {"truncated signature",
         [&] {
             SignFile(Path(), s.leaf);
             sigBytes([](std::string& b) { b.resize(b.size() / 2); });
         },
         "malformed."},
        {"garbage signature", [&] { ASSERT_TRUE(WriteFile(Path() + ".sig", "not a signature")); },
         "malformed."},
        {"empty signature", [&] { ASSERT_TRUE(WriteFile(Path() + ".sig", "")); }, "malformed."},
        {"bytes behind the signature",
         [&] {
             SignFile(Path(), s.leaf);
             sigBytes([](std::string& b) { b += '\0'; });
         },
         "malformed."},
        {"oversized signature",
         [&] {
             SignFile(Path(), s.leaf);
             // Pads the signature with zeros to 64 * 1024 + 1 = 65537 bytes.
             sigBytes([](std::string& b) { b.resize(64 * 1024 + 1, '\0'); });
         },
         "malformed."},
        {"signed text that is no manifest",
         [&] { ASSERT_TRUE(WriteFile(Path() + ".sig", s.leaf.Sign("sha256 0\nsize 1\n"))); },
         "malformed."},
        {"manifest content changed inside the signature",
         [&] {
             SignFile(Path(), s.leaf);
             sigBytes([](std::string& b) {
                 const size_t at = b.find("size ");
                 ASSERT_NE(at, std::string::npos);
                 // The first size digit always changes: a 9 becomes 8, anything else becomes 9.
                 // The signed data no longer matches its signature, so the reader reports "not
                 // trusted" rather than "malformed".
                 b[at + 5] = b[at + 5] == '9' ? '8' : '9';
             });
         },
         "not trusted."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink((Path() + ".sig").c_str());
        // The bundle is rebuilt for every case because some cases reseal or truncate it. The
        // unlink just above removes the previous case's signature, so no case inherits one.
        MakeBundle();
        c.prepare();
        ExpectRefused(Verify(Ca()), c.why);
    }
}

// Each broken CA path gets its own name in the temporary directory, so the cases never see each
// other's files. All five are refused with the same reason.
TEST_F(SignatureTest, AnUnusableCaRefusesEveryBundle) {
    MakeBundle();
    SignFile(Path(), TestSigners().leaf);
    const std::string key = TestSigners().leaf.KeyPem();
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"missing", [](const std::string&) {}},
        {"empty", [](const std::string& p) { ASSERT_TRUE(WriteFile(p, "")); }},
        {"garbage", [](const std::string& p) { ASSERT_TRUE(WriteFile(p, "-----BEGIN junk\n")); }},
        {"a key, no certificate", [&](const std::string& p) { ASSERT_TRUE(WriteFile(p, key)); }},
        {"a folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ca = dir / (std::string("ca-") + c.name);
        c.make(ca);
        ExpectRefused(Verify(ca), "no usable CA.");
    }
}

// What the check reads must be a file of its own: a FIFO or a device would block the display (or
// read hardware), and a link may lead anywhere, onto the stick too. Each is refused at once, and
// again at every later attempt.
TEST_F(SignatureTest, ACaOrSignatureThatIsNoPlainFileIsRefusedAtOnce) {
    MakeBundle();
    SignFile(Path(), TestSigners().leaf);
    // The good signature is kept so it can be put back after each case replaces the .sig file.
    const std::string signature = ReadFile(Path() + ".sig");
    // A good CA file and signature elsewhere, as a stick could hold them.
    ASSERT_TRUE(WriteFile(dir / "stick-ca.pem", ReadFile(Ca())));
    ASSERT_TRUE(WriteFile(dir / "stick.sig", signature));
    // The link cases point at this shared FIFO. Nothing ever writes to it, so opening it for
    // reading would block.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        // Creating a device node needs root, so that case is skipped for other users.
        bool needsRoot;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, false},
        {"a link to a FIFO",
         [&](const std::string& p) { ASSERT_EQ(::symlink((dir / "fifo").c_str(), p.c_str()), 0); },
         false},
        {"a link onto the stick",
         [&](const std::string& p) {
             // The signature link points to the good signature and the CA link to the good CA
             // copy. The only thing left to cause a refusal is that the path is a link.
             const std::string target = dir / (EndsWithSig(p) ? "stick.sig" : "stick-ca.pem");
             ASSERT_EQ(::symlink(target.c_str(), p.c_str()), 0);
         },
         false},
        {"a folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); }, false},
        {"a device",
         [](const std::string& p) {
             ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 5)), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !fixture::IsRoot())
            continue;
        const std::string ca = dir / (std::string("ca-") + c.name);
        c.make(ca);
        // Only guards the test: a check that blocked would otherwise hang it.
        ::alarm(60);
        // Each path is tried twice, so the refusal cannot depend on state left by the first
        // attempt.
        for (int attempt = 0; attempt < 2; ++attempt)
            ExpectRefused(Verify(ca), "no usable CA.");
        ::unlink((Path() + ".sig").c_str());
        ::rmdir((Path() + ".sig").c_str());
        // The signature path was just cleared with both unlink and rmdir, because the previous
        // case may have left a file, a link or a folder there. The same kind of object is now made
        // in place of the signature.
        c.make(Path() + ".sig");
        for (int attempt = 0; attempt < 2; ++attempt)
            ExpectRefused(Verify(Ca()), "no signature file.");
        ::alarm(0);
        ::unlink((Path() + ".sig").c_str());
        ::rmdir((Path() + ".sig").c_str());
        // Puts the good signature back before the next case.
        ASSERT_TRUE(WriteFile(Path() + ".sig", signature));
    }
    // After every case, the good CA and signature must still verify on the same reader.
    EXPECT_EQ(Verify(Ca()).Last(), 101);
}

// The floor: 112-bit security for every key (the display's own CA, the signer's chain) and
// digest (of the signature, of each certificate); and what is signed is plain data.
TEST_F(SignatureTest, AlgorithmsUnderTheFloorAreRefused) {
    MakeBundle();
    // The unsigned bundle's manifest is computed once. Each case then signs it with its own root
    // and signer.
    const std::string manifest = fixture::ManifestOf(Path());
    using Options = testsupport::TestCertificate::Options;
    Options ca;
    ca.ca = true;
    // Copies the given options and sets the key type, the RSA bit count and the certificate
    // digest. The defaults are 2048 bits and SHA256.
    const auto with = [](Options o, const char* key, unsigned bits = 2048,
                         const char* digest = "SHA256") {
        o.keyType = key;
        o.rsaBits = bits;
        o.digest = digest;
        return o;
    };
    struct Case {
        const char* name;
        Options root;
        Options signer;
        const char* digest;       // of the signature
        const char* contentType;  // empty: data
        const char* why;          // null: accepted
    };
    // Three cases are accepted. Each other case falls below the floor in exactly one place: the
    // signature digest, the signer's key, the signer's certificate digest, the CA's key, or the
    // signed content type.
    const Case cases[] = {
        {"RSA 2048", with(ca, "RSA"), with({}, "RSA"), "SHA256", "", nullptr},
        {"P-256", ca, {}, "SHA256", "", nullptr},
        {"P-384", with(ca, "P-384"), with({}, "P-384"), "SHA384", "", nullptr},
        {"an MD5 signature", with(ca, "RSA"), with({}, "RSA"), "MD5", "", "weak algorithm."},
        {"a SHA-1 signature", ca, {}, "SHA1", "", "weak algorithm."},
        {"an RSA 1024 signer", with(ca, "RSA"), with({}, "RSA", 1024), "SHA256", "",
         "weak algorithm."},
        {"a signer on a 192-bit curve", ca, with({}, "prime192v1"), "SHA256", "",
         "weak algorithm."},
        {"a signer certified with SHA-1", ca, with({}, "P-256", 0, "SHA1"), "SHA256", "",
         "weak algorithm."},
        {"a signer certified with MD5", with(ca, "RSA"), with({}, "RSA", 2048, "MD5"), "SHA256", "",
         "weak algorithm."},
        {"an RSA 1024 CA", with(ca, "RSA", 1024), with({}, "RSA"), "SHA256", "", "weak algorithm."},
        {"signed content that is not data", ca, {}, "SHA256", "1.2.840.113549.1.7.5", "malformed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root and signer are made for each case, and the CA file is overwritten with this
        // root's certificate.
        const testsupport::TestCertificate root("root", nullptr, c.root);
        const testsupport::TestCertificate signer("signer", &root, c.signer);
        ASSERT_TRUE(WriteFile(Ca(), root.CertificatePem()));
        // The empty chain means only the signer's own certificate goes with the signature.
        ASSERT_TRUE(WriteFile(Path() + ".sig", signer.Sign(manifest, {}, c.digest, c.contentType)));
        if (c.why == nullptr) {
            const StepRun run = Verify(Ca());
            EXPECT_EQ(run.Last(), 101) << run.out;
        } else {
            ExpectRefused(Verify(Ca()), c.why);
        }
    }
}

// A manifest written on another system, with CRLF line ends.
TEST_F(SignatureTest, AManifestWithCrlfLineEnds) {
    MakeBundle();
    std::string crlf;
    // Putting a carriage return before each newline turns every line end into CRLF.
    for (const char c : fixture::ManifestOf(Path())) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    ASSERT_TRUE(WriteFile(Path() + ".sig", TestSigners().leaf.Sign(crlf)));
    EXPECT_EQ(Verify(Ca()).Last(), 101);
}

TEST_F(SignatureTest, ACaFileWithSeveralCertificatesTrustsEach) {
    const fixture::Signers& s = TestSigners();
    // The PEM file holds two concatenated certificates. A signer under either root must be
    // accepted.
    ASSERT_TRUE(WriteFile(Ca(), s.otherRoot.CertificatePem() + s.root.CertificatePem()));
    MakeBundle();
    SignFile(Path(), s.leaf);
    EXPECT_EQ(Verify(Ca()).Last(), 101);
    SignFile(Path(), s.otherLeaf);
    EXPECT_EQ(Verify(Ca()).Last(), 101);
}

// Without a CA the reader prints and steps exactly as it always did, a signature file or not;
// with one, the same steps come, the signature being checked in the last.
TEST_F(SignatureTest, TheDigestRidesAlongTheSameSteps) {
    MakeBundle();
    // An empty CA path turns the signature check off, so a .sig file next to the bundle is never
    // read, even when it holds garbage.
    const StepRun plain = Verify("");
    ASSERT_EQ(plain.Last(), 101);
    ASSERT_TRUE(WriteFile(Path() + ".sig", "garbage, never read"));
    const StepRun ignored = Verify("");
    EXPECT_EQ(ignored.results, plain.results);
    EXPECT_EQ(ignored.out, plain.out);

    SignFile(Path(), TestSigners().leaf);
    const StepRun bytes = Verify(Ca());
    // With a CA, the step results, states and output match the unsigned run exactly, so the
    // signature work adds no step.
    EXPECT_EQ(bytes.results, plain.results);
    EXPECT_EQ(bytes.states, plain.states);
    EXPECT_EQ(bytes.out, plain.out);
}

// A signed bundle's blocks are pinned with tags its stick cannot forge; an unsigned one's with
// checksums, on the same reader in any order.
TEST_F(SignatureTest, OnlyWithACaArePinsKeyed) {
    MakeBundle();
    SignFile(Path(), TestSigners().leaf);
    struct Case {
        bool ca;
        BlockPins::Guard guard;
        size_t bytesPerBlock;
    };
    // Runs with a CA, then without, then with one again on the same reader. The pin kind must
    // follow each run's own CA and not carry over from the run before: 16 bytes per block with a
    // CA, 4 without.
    const Case cases[] = {
        {true, BlockPins::Guard::kAttacks, 16},
        {false, BlockPins::Guard::kAccidents, 4},
        {true, BlockPins::Guard::kAttacks, 16},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Verify(c.ca ? Ca() : "").Last(), 101);
        EXPECT_EQ(reader.Pins().Guarding(), c.guard) << c.ca;
        EXPECT_EQ(reader.Pins().BytesPerBlock(), c.bytesPerBlock) << c.ca;
    }
}

TEST_F(SignatureTest, TheMd5IsCheckedBeforeTheSignature) {
    // Flips a bit of the stored digest and recomputes the head checksum, so only the MD5
    // comparison fails. The run stops there with the digest error and prints nothing about
    // signatures, even though no signature file exists either.
    Bundle(Path()).File("a", "b").Finish([](bundle::Head& h) {
        h.digest[0] ^= 1;
        h.checksum = h.ComputeChecksum();
    });
    const StepRun run = Verify(Ca());
    EXPECT_EQ(run.Last(), kErrorDigest);
    EXPECT_EQ(run.out.find("Signature"), std::string::npos);
}

TEST(SignatureManifestTest, Texts) {
    const std::string hex(64, 'a');
    struct Case {
        std::string text;
        bool ok;
        uint64_t size;
    };
    // A valid manifest is exactly two lines in this order: "sha256" followed by 64 lowercase hex
    // digits, then "size" followed by an unsigned decimal that fits in 64 bits. Each line ends
    // with LF or CRLF, words are separated by single spaces, and nothing may follow. The value
    // 18446744073709551616 is one past UINT64_MAX, so it is refused.
    const Case cases[] = {
        {"sha256 " + hex + "\nsize 123\n", true, 123},
        {"sha256 " + hex + "\r\nsize 0\r\n", true, 0},
        {"sha256 " + hex + "\nsize 18446744073709551615\n", true, UINT64_MAX},
        {"sha256 " + hex + "\nsize 18446744073709551616\n", false, 0},
        {"sha256 " + std::string(64, 'A') + "\nsize 1\n", false, 0},
        {"sha256 " + std::string(63, 'a') + "\nsize 1\n", false, 0},
        {"sha256 " + std::string(63, 'a') + "g\nsize 1\n", false, 0},
        {"sha256 " + hex + "\nsize 1", false, 0},
        {"sha256 " + hex + "\nsize 1\n\n", false, 0},
        {"sha256 " + hex + "\nsize +1\n", false, 0},
        {"sha256 " + hex + "\nsize \n", false, 0},
        {"sha256 " + hex + "\nsize 1 \n", false, 0},
        {"size 1\nsha256 " + hex + "\n", false, 0},
        {"sha256  " + hex + "\nsize 1\n", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SignatureManifest m;
        const bool ok = SignatureManifest::Parse(reinterpret_cast<const uint8_t*>(c.text.data()),
                                                 c.text.size(), &m);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(m.size, c.size);
            // Every accepted case uses a string of 'a' digits, so the first digest byte is 0xaa.
            EXPECT_EQ(m.sha256[0], 0xaa);
        }
    }
    SignatureManifest m;
    m.sha256.fill(0x0f);
    m.size = 42;
    std::string hex0f;
    for (int i = 0; i < 32; ++i)
        hex0f += "0f";
    // Text writes the same form back: 32 bytes of 0x0f become 64 characters of repeated "0f".
    EXPECT_EQ(m.Text(), "sha256 " + hex0f + "\nsize 42\n");
}

}  // namespace
