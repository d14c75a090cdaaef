// zup sign, and zup verify, extract and list with signatures, on the program itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"
#include "tests/update/BundleFixture.h"
#include "tests/update/SigningFixture.h"

namespace {

using fixture::TestSigners;
using testsupport::ProcessResult;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Runs this build's zup with the given arguments and collects its status and both output streams.
ProcessResult Zup(const std::vector<std::string>& args) {
    return testsupport::RunProgram("zup", args);
}

class ZupSignTest : public ::testing::Test {
protected:
    // Every test starts from a fresh temp folder holding the root CA as ca.pem, a certificate and
    // key for three signers, the intermediate certificate as chain.pem, an unsigned b.zup of two
    // files, and an empty out folder.
    ZupSignTest() {
        fixture::UseTargetSystem();
        const fixture::Signers& s = TestSigners();
        EXPECT_TRUE(WriteFile(dir / "ca.pem", s.root.CertificatePem()));
        Keep("signer", s.leaf);
        Keep("deep", s.viaIntermediate);
        Keep("stranger", s.otherLeaf);
        EXPECT_TRUE(WriteFile(dir / "chain.pem", s.intermediate.CertificatePem()));
        fixture::Bundle(Bundle())
            .File("etc/hostname", "arvel\n")
            .File("boot/zImage", std::string(30000, 'k'))
            .Finish();
        testsupport::MakeDirs(dir / "out");
    }
    // Writes the certificate and key side by side, so "signer" gives signer.crt and signer.key.
    void Keep(const std::string& name, const testsupport::TestCertificate& c) {
        EXPECT_TRUE(WriteFile(dir / (name + ".crt"), c.CertificatePem()));
        EXPECT_TRUE(WriteFile(dir / (name + ".key"), c.KeyPem()));
    }
    std::string Bundle() const { return dir / "b.zup"; }
    // Signs b.zup with the named signer's certificate and key. Extra options go before the bundle
    // path, which always stays the last argument.
    ProcessResult Sign(const std::string& who, const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {"sign", "--cert", dir / (who + ".crt"), "--key",
                                         dir / (who + ".key")};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(Bundle());
        return Zup(args);
    }
    // True only when nothing at all was extracted into out.
    bool OutEmpty() const { return fixture::Snapshot(dir / "out").empty(); }

    testsupport::TempDir dir;
};

TEST_F(ZupSignTest, ASignedBundleVerifiesAndExtractsWithTheCa) {
    const ProcessResult sign = Sign("signer");
    ASSERT_EQ(sign.status, 0) << sign.err;
    // A successful sign writes nothing to either stream.
    EXPECT_EQ(sign.out + sign.err, "");
    // The signed content is the manifest, as the standard tools show it.
    EXPECT_NE(ReadFile(Bundle() + ".sig").find(fixture::ManifestOf(Bundle())), std::string::npos);

    // Verify finds the signature next to the bundle as b.zup.sig and checks it against the root in
    // ca.pem.
    const ProcessResult verify = Zup({"verify", "--ca", dir / "ca.pem", Bundle()});
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
    EXPECT_NE(verify.out.find("Verify success.\n"), std::string::npos);
    const ProcessResult extract = Zup({"extract", "--ca", dir / "ca.pem", Bundle(), dir / "out"});
    EXPECT_EQ(extract.status, 0) << extract.out << extract.err;
    EXPECT_EQ(ReadFile(dir / "out/etc/hostname"), "arvel\n");

    // list says nothing of signatures; info tells what the signature file holds.
    const ProcessResult list = Zup({"list", Bundle()});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.err, "");
    const ProcessResult info = Zup({"info", "--ca", dir / "ca.pem", Bundle()});
    EXPECT_EQ(info.status, 0) << info.err;
    // Info reports the byte size of b.zup.sig, read back here from the file, and whether the
    // signature checks out against the CA.
    EXPECT_NE(info.out.find("signature.size   " +
                            std::to_string(ReadFile(Bundle() + ".sig").size()) + "\n"),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("signature.valid  true\n"), std::string::npos) << info.out;
}

TEST_F(ZupSignTest, AChainGoesIntoTheSignature) {
    // The deep signer's certificate was issued by the intermediate, and ca.pem holds only the
    // root. Without the chain, the signer cannot be traced back to the root, so verify exits 1.
    ASSERT_EQ(Sign("deep").status, 0);
    ProcessResult verify = Zup({"verify", "--ca", dir / "ca.pem", Bundle()});
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.out.find("Signature error: not trusted.\n"), std::string::npos) << verify.out;
    // With --chain, the intermediate is carried inside the signature, which completes the path to
    // the root.
    ASSERT_EQ(Sign("deep", {"--chain", dir / "chain.pem"}).status, 0);
    verify = Zup({"verify", "--ca", dir / "ca.pem", Bundle()});
    EXPECT_EQ(verify.status, 0) << verify.out;
}

TEST_F(ZupSignTest, RefusedBundlesWriteNothing) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string ca;
        const char* why;
        const char* reason;  // libcrypto's, on a second line; null: none
    };
    const std::string ca = dir / "ca.pem";
    const Case cases[] = {
        {"unsigned", [] {}, ca, "no signature file.", nullptr},
        {"signed by a stranger", [&] { ASSERT_EQ(Sign("stranger").status, 0); }, ca, "not trusted.",
         "certificate verify error"},
        {"changed after signing",
         [&] {
             // The bundle is signed first and changed afterwards; Seal is run over the changed
             // bytes before they are written back. The case expects the signature's digest
             // mismatch, with the same -51 as every other case.
             ASSERT_EQ(Sign("signer").status, 0);
             std::string bytes = ReadFile(Bundle());
             bytes[bytes.size() - 1] ^= 1;
             bundle::Seal(reinterpret_cast<uint8_t*>(&bytes[0]), bytes.size());
             ASSERT_TRUE(WriteFile(Bundle(), bytes));
         },
         ca, "digest mismatch.", nullptr},
        {"garbage signature", [&] { ASSERT_TRUE(WriteFile(Bundle() + ".sig", "junk")); }, ca,
         "malformed.", "asn1"},
        {"CA file missing", [&] { ASSERT_EQ(Sign("signer").status, 0); }, dir / "none.pem",
         "no usable CA.", nullptr},
        {"CA file of a key", [&] { ASSERT_EQ(Sign("signer").status, 0); }, dir / "signer.key",
         "no usable CA.", nullptr},
    };
    // Every case starts from the same unsigned bytes, with any .sig from the case before removed,
    // so no case leaks into the next.
    const std::string original = ReadFile(Bundle());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFile(Bundle(), original));
        ::unlink((Bundle() + ".sig").c_str());
        c.prepare();
        // Verify and extract must refuse the bundle alike, with the same lines on both streams.
        for (const char* command : {"verify", "extract"}) {
            std::vector<std::string> args = {command, "--ca", c.ca, Bundle()};
            if (std::string(command) == "extract")
                args.push_back(dir / "out");
            const ProcessResult r = Zup(args);
            EXPECT_EQ(r.status, 1) << command;
            EXPECT_NE(r.out.find(std::string("Signature error: ") + c.why +
                                 "\nInvalid signature of the bundle file.\n"),
                      std::string::npos)
                << r.out;
            EXPECT_EQ(r.out.find("Verify success."), std::string::npos);
            // Every refusal, whatever its reason, ends in code -51 on standard error.
            const std::string failed = "zup: " + Bundle() + ": verify failed (-51)\n";
            if (c.reason == nullptr) {
                EXPECT_EQ(r.err, failed);
            } else {
                const std::string why = "zup: " + Bundle() + ": error:";
                // Standard error must start with the failed line, followed directly by a line
                // beginning "zup: <bundle>: error:". libcrypto's reason is looked for only after
                // the first line, and two lines in all are allowed.
                EXPECT_EQ(r.err.compare(0, failed.size() + why.size(), failed + why), 0) << r.err;
                EXPECT_NE(r.err.find(c.reason, failed.size()), std::string::npos) << r.err;
                EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
            }
            // Even extract must write nothing once the signature is refused.
            EXPECT_TRUE(OutEmpty()) << command;
        }
    }
    // Without --ca, today's check: the signature is not looked at.
    ASSERT_TRUE(WriteFile(Bundle(), original));
    // The .sig left by the last case is still there, yet without --ca no line mentions a
    // signature.
    const ProcessResult plain = Zup({"extract", Bundle(), dir / "out"});
    EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
    EXPECT_EQ(plain.out.find("Signature"), std::string::npos);
    ::unlink((Bundle() + ".sig").c_str());
    const ProcessResult info = Zup({"info", Bundle()});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("signature.present false\n"), std::string::npos) << info.out;
    // With --ca, info on an unsigned bundle exits 1 and gives the reason in its signature.reason
    // line.
    const ProcessResult checked = Zup({"info", "--ca", dir / "ca.pem", Bundle()});
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.out.find("signature.reason no signature file.\n"), std::string::npos)
        << checked.out;
}

TEST_F(ZupSignTest, SigningFailures) {
    // A key that is not the certificate's, a certificate that is not one, a missing chain file.
    const std::vector<std::vector<std::string>> failing = {
        {"sign", "--cert", dir / "signer.crt", "--key", dir / "stranger.key", Bundle()},
        {"sign", "--cert", dir / "signer.key", "--key", dir / "signer.key", Bundle()},
        {"sign", "--cert", dir / "signer.crt", "--key", dir / "signer.crt", Bundle()},
        {"sign", "--cert", dir / "signer.crt", "--key", dir / "signer.key", "--chain",
         dir / "none.pem", Bundle()},
        {"sign", "--cert", dir / "signer.crt", "--key", dir / "signer.key", dir / "none.zup"},
        {"sign", "--cert", dir / "signer.crt", "--key", dir / "signer.key", dir / "no/b.zup"},
        // Files of their own only: never a FIFO, nor a link to one.
        {"sign", "--cert", dir / "fifo", "--key", dir / "signer.key", Bundle()},
        {"sign", "--cert", dir / "signer.crt", "--key", dir / "fifo", Bundle()},
        {"sign", "--cert", dir / "signer.crt", "--key", dir / "fifo-link", Bundle()},
    };
    // The FIFO and the link to it are made after the argument lists, which only hold their paths.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((dir / "fifo").c_str(), (dir / "fifo-link").c_str()), 0);
    for (const auto& args : failing) {
        // Elements 2 and 4 are the --cert and --key values and the last is the bundle; together
        // they tell the cases apart.
        SCOPED_TRACE(args[2] + " " + args[4] + " " + args.back());
        // The timeout only guards the test: a FIFO read without a writer would hang it.
        std::vector<std::string> command = {"timeout", "60"};
        for (const std::string& word : testsupport::ProgramCommand("zup", args))
            command.push_back(word);
        const ProcessResult r = testsupport::RunCommand(command);
        EXPECT_EQ(r.status, 1);
        // Every failure is reported on standard error with the "zup: " prefix, and no signature
        // file may be left behind.
        EXPECT_EQ(r.err.rfind("zup: ", 0), 0u) << r.err;
        EXPECT_FALSE(testsupport::Exists(Bundle() + ".sig"));
    }
    // Usage errors: a missing --cert, --key, bundle or option value, an empty --ca, extract
    // without its destination, or --ca given to list. Each must exit 2 with the usage text that
    // names "zup sign --cert".
    const std::vector<std::vector<std::string>> usage = {
        {"sign", Bundle()},
        {"sign", "--cert", dir / "signer.crt", Bundle()},
        {"sign", "--key", dir / "signer.key", Bundle()},
        {"sign", "--cert", dir / "signer.crt", "--key", dir / "signer.key"},
        {"sign", "--cert", dir / "signer.crt", "--key", dir / "signer.key", "--chain"},
        {"verify", "--ca", Bundle()},
        {"verify", "--ca", "", Bundle()},
        {"extract", "--ca", dir / "ca.pem", Bundle()},
        {"list", "--ca", dir / "ca.pem", Bundle()},
    };
    for (const auto& args : usage) {
        const ProcessResult r = Zup(args);
        EXPECT_EQ(r.status, 2) << args.size();
        EXPECT_NE(r.err.find("zup sign --cert"), std::string::npos);
    }
    const ProcessResult help = Zup({"--help"});
    // The help text must name the sign command, the --ca and --chain options and the default CA
    // path.
    for (const char* word : {"sign", "--ca", "--chain", "/etc/zup-ca.pem"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

}  // namespace
