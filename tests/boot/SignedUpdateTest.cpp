// Signed bundles end to end through tovrask-sim: a display holding /etc/zup-ca.pem installs what
// its CA vouches for, refuses everything else without writing a byte, and can be given a new CA
// by a signed bundle.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/boot/DeviceRoot.h"
#include "tests/update/BundleFixture.h"
#include "tests/update/SigningFixture.h"

using fixture::SignFile;
using fixture::TestSigners;
using testsupport::ProcessResult;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

class SignedUpdateTest : public ::testing::Test {
protected:
    SignedUpdateTest() {
        fixture::UseTargetSystem();
        device.InstallApplication(1000, false);
        // With the root as the CA, bundles signed by leaf or viaIntermediate are meant to verify,
        // and those signed by otherLeaf are meant to be refused as not trusted.
        device.WriteNand("etc/zup-ca.pem", TestSigners().root.CertificatePem());
        device.InsertUsb();
    }
    // A bundle of a new application on the stick; more files may come along.
    std::string PutBundle(const std::vector<std::pair<std::string, std::string>>& more = {}) {
        // The application entry has mode 0100755, a regular executable file. The path Finish
        // returns is what SignFile and the cases' prepare functions take as the bundle to sign or
        // alter.
        fixture::Bundle bundle(device.Usb("release.zup"));
        bundle.File("arvel/arvel", "new application", 0100755, true);
        for (const auto& f : more)
            bundle.File(f.first, f.second);
        return bundle.Finish();
    }
    // The same bundle, with the marker and whatever add puts in.
    std::string PutBundleWith(const std::function<void(fixture::Bundle&)>& add) {
        fixture::Bundle bundle(device.Usb("release.zup"));
        // Unlike PutBundle, this bundle carries the etc/skip-update marker. A test can then tell
        // from the NAND whether the update got as far as the marker.
        bundle.File("arvel/arvel", "new application", 0100755, true).File("etc/skip-update", "1");
        add(bundle);
        return bundle.Finish();
    }
    ProcessResult Update() const { return device.RunUpdate(); }
    // Everything on the NAND and the boot partition.
    std::map<std::string, std::string> Media() const {
        // Boot partition paths get the prefix "boot:" so that a path present on both media cannot
        // overwrite the NAND entry of the same name in the one map.
        auto all = fixture::Snapshot(device.Nand(""));
        for (const auto& e : fixture::Snapshot(device.Boot("")))
            all["boot:" + e.first] = e.second;
        return all;
    }

    DeviceRoot device;
};

TEST_F(SignedUpdateTest, ABundleSignedForTheDisplayInstalls) {
    const fixture::Signers& s = TestSigners();
    // The leaf here is signed by the intermediate rather than the root, so the intermediate is
    // passed along for the chain up to the CA.
    SignFile(PutBundle(), s.viaIntermediate, {&s.intermediate});
    const ProcessResult r = Update();
    EXPECT_EQ(r.status, 124) << r.out;
    EXPECT_TRUE(InOrder(r.out, {"ZUP Verify start - 1 files, bundle type 1.\n", "Verify success.\n",
                                "Bundle extraction is complete.\n", "m_eState == sUpgrade\n"}))
        << r.out;
    // The output may hold no signature error at all, not even one followed by a success.
    EXPECT_EQ(r.out.find("Signature"), std::string::npos);
    EXPECT_EQ(ReadFile(device.Nand("arvel/arvel")), "new application");
}

TEST_F(SignedUpdateTest, RefusedBundlesLeaveTheMediaAsTheyWere) {
    const fixture::Signers& s = TestSigners();
    // Each case turns a fresh bundle into one that must be refused. why is the reason expected
    // after "Signature error: " in the output.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> prepare;
        const char* why;
    };
    const Case cases[] = {
        {"unsigned", [](const std::string&) {}, "no signature file."},
        {"signed by a stranger", [&](const std::string& b) { SignFile(b, s.otherLeaf); },
         "not trusted."},
        {"changed after signing",
         [&](const std::string& b) {
             SignFile(b, s.leaf);
             std::string bytes = ReadFile(b);
             // Flipping the lowest bit of the last byte changes the bundle after it was signed. It
             // is sealed again so that the expected refusal is the signature's digest mismatch.
             bytes[bytes.size() - 1] ^= 1;
             bundle::Seal(reinterpret_cast<uint8_t*>(&bytes[0]), bytes.size());
             ASSERT_TRUE(WriteFile(b, bytes));
         },
         "digest mismatch."},
        {"garbage signature",
         [](const std::string& b) { ASSERT_TRUE(WriteFile(b + ".sig", std::string(100, 'x'))); },
         "malformed."},
        {"a CA file without a certificate",
         [&](const std::string& b) {
             SignFile(b, s.leaf);
             // The signature itself is good; only the CA file is left empty.
             device.WriteNand("etc/zup-ca.pem", "");
         },
         "no usable CA."},
        // Neither may block the display nor lead elsewhere.
        {"a CA file that is a FIFO",
         [&](const std::string& b) {
             SignFile(b, s.leaf);
             ::unlink(device.Nand("etc/zup-ca.pem").c_str());
             ASSERT_EQ(::mkfifo(device.Nand("etc/zup-ca.pem").c_str(), 0644), 0);
         },
         "no usable CA."},
        {"a CA file that is a link onto the stick",
         [&](const std::string& b) {
             SignFile(b, s.leaf);
             // The stick holds a certificate that would verify this bundle. The case still expects
             // "no usable CA.", so the link must not be followed to it.
             device.WriteUsb("ca.pem", s.root.CertificatePem());
             ::unlink(device.Nand("etc/zup-ca.pem").c_str());
             ASSERT_EQ(::symlink("/mnt/usb/ca.pem", device.Nand("etc/zup-ca.pem").c_str()), 0);
         },
         "no usable CA."},
        {"a signature that is a FIFO",
         [&](const std::string& b) { ASSERT_EQ(::mkfifo((b + ".sig").c_str(), 0644), 0); },
         "no signature file."},
    };
    // The cases share one device, so each one starts and ends with cleanup of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink((device.Usb("release.zup") + ".sig").c_str());
        c.prepare(PutBundle());
        // The snapshot is taken after prepare, so changes that prepare made to the CA file count
        // as the state the refusal must keep.
        const auto before = Media();
        const ProcessResult r = Update();
        EXPECT_EQ(r.status, 124) << r.out;
        EXPECT_TRUE(InOrder(r.out, {"ZUP Verify start - 1 files, bundle type 1.\n",
                                    std::string("Signature error: ") + c.why + "\n",
                                    "Invalid signature of the bundle file.\n",
                                    "Verify error -51.\n", "Unmounting /mnt/usb/ ... Ok.\n",
                                    "Unmounting /mnt/nand/ ... Ok.\n", "m_eState == sUpgrade\n"}))
            << r.out;
        EXPECT_EQ(r.out.find("Verify success."), std::string::npos);
        // Equal snapshots of NAND and boot partition mean the refused update wrote nothing, not
        // even a temporary file.
        EXPECT_EQ(Media(), before);
        ::unlink(device.Nand("etc/zup-ca.pem").c_str());
        ::unlink(device.Usb("ca.pem").c_str());
        // The CA path may now be a FIFO or a link, so it is removed and then written again. That
        // puts the root back as the CA for the next case.
        device.WriteNand("etc/zup-ca.pem", s.root.CertificatePem());
    }
}

// A signed bundle brings a new CA: from then on only bundles of the new CA install.
TEST_F(SignedUpdateTest, ASignedBundleRotatesTheCa) {
    const fixture::Signers& s = TestSigners();
    // The new CA travels as an ordinary file of a bundle signed under the old CA. The ASSERTs stop
    // the test if the rotation failed, since the later steps would then mean nothing.
    SignFile(PutBundle({{"etc/zup-ca.pem", s.otherRoot.CertificatePem()}}), s.leaf);
    ProcessResult r = Update();
    ASSERT_EQ(r.status, 124) << r.out;
    ASSERT_EQ(ReadFile(device.Nand("etc/zup-ca.pem")), s.otherRoot.CertificatePem()) << r.out;

    // leaf is still valid under the old root, but the display now trusts only otherRoot.
    SignFile(PutBundle({{"etc/motd", "old CA"}}), s.leaf);
    r = Update();
    EXPECT_TRUE(InOrder(r.out, {"Signature error: not trusted.\n", "Verify error -51.\n"}))
        << r.out;
    EXPECT_FALSE(testsupport::Exists(device.Nand("etc/motd")));

    SignFile(PutBundle({{"etc/motd", "new CA"}}), s.otherLeaf);
    r = Update();
    EXPECT_TRUE(InOrder(r.out, {"Verify success.\n", "Bundle extraction is complete.\n"})) << r.out;
    EXPECT_EQ(ReadFile(device.Nand("etc/motd")), "new CA");
    // The held name used while the CA is replaced must be gone once the rotation is done.
    EXPECT_FALSE(testsupport::Exists(device.Nand("etc/zup-ca.pem.bundle")));
}

// A CA file no bundle could be checked against would lock the display out of every update: the
// update fails before the marker comes back, the old CA stays as it was, nothing is left at the
// held name, and the operator's next bundle (signed under the old CA) installs.
TEST_F(SignedUpdateTest, ARotationToAnUnusableCaFileFailsAndKeepsTheOldCa) {
    const fixture::Signers& s = TestSigners();
    // The two self-signed CAs below are certificates the display must refuse as a CA: one has a
    // 1024-bit RSA key, the other is signed with SHA-1.
    testsupport::TestCertificate::Options rsa1024;
    rsa1024.ca = true;
    rsa1024.keyType = "RSA";
    rsa1024.rsaBits = 1024;
    const testsupport::TestCertificate weak("Weak root", nullptr, rsa1024);
    testsupport::TestCertificate::Options sha1;
    sha1.ca = true;
    sha1.digest = "SHA1";
    const testsupport::TestCertificate sha1Signed("SHA-1 root", nullptr, sha1);
    const char* const ca = "etc/zup-ca.pem";
    struct Case {
        const char* name;
        std::function<void(fixture::Bundle&)> add;
    };
    std::vector<Case> cases = {
        {"empty", [&](fixture::Bundle& b) { b.File(ca, ""); }},
        {"no certificate", [&](fixture::Bundle& b) { b.File(ca, "the new CA, surely\n"); }},
        {"PEM garbage",
         [&](fixture::Bundle& b) {
             b.File(ca,
                    "-----BEGIN CERTIFICATE-----\nAAAAnot base64!\n-----END CERTIFICATE-----\n");
         }},
        // A link would let the stick (or any file) choose the CA.
        {"a link to a good CA file on the stick",
         [&](fixture::Bundle& b) { b.Link(ca, "/mnt/usb/ca.pem"); }},
        {"a link to a good CA file on the NAND",
         [&](fixture::Bundle& b) {
             b.File("etc/new-ca.pem", s.otherRoot.CertificatePem()).Link(ca, "new-ca.pem");
         }},
        {"a directory", [&](fixture::Bundle& b) { b.Dir(ca); }},
        {"a FIFO",
         [&](fixture::Bundle& b) { b.Object(fixture::Entry(bundle::kTypeFifo, ca, 010644)); }},
        {"an RSA-1024 certificate", [&](fixture::Bundle& b) { b.File(ca, weak.CertificatePem()); }},
        {"a certificate signed with SHA-1",
         [&](fixture::Bundle& b) { b.File(ca, sha1Signed.CertificatePem()); }},
        // The display would refuse every bundle as signed under a weak algorithm.
        {"a good certificate beside a weak one",
         [&](fixture::Bundle& b) {
             // The good root comes first, so the refusal cannot depend on the file's first
             // certificate alone.
             b.File(ca, s.otherRoot.CertificatePem() + weak.CertificatePem());
         }},
    };
    // Making a device node needs root.
    if (fixture::IsRoot()) {
        // The case is added only when running as root, so without root the loop runs one case
        // fewer.
        cases.push_back({"a device node", [&](fixture::Bundle& b) {
                             bundle::EntryHead node =
                                 fixture::Entry(bundle::kTypeCharDevice, ca, 020644);
                             node.major = 1;
                             node.minor = 3;
                             b.Object(node);
                         }});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A certificate that would verify the next bundles lies on the stick for every case. The
        // link case is then refused for being a link, not for a bad target.
        device.WriteUsb("ca.pem", s.otherRoot.CertificatePem());
        // Signed by leaf under the current root, the bundle verifies and extracts; only its CA
        // file must make the update fail.
        SignFile(PutBundleWith(c.add), s.leaf);
        ProcessResult r = Update();
        EXPECT_EQ(r.status, 124) << r.out;
        EXPECT_TRUE(InOrder(r.out, {"Verify success.\n", "Bundle extraction is complete.\n",
                                    "CA file of the bundle is not usable.\n",
                                    "Extract error -53.\n", "m_eState == sUpgrade\n"}))
            << r.out;
        // The old root is still the CA, nothing lies at the held name, and since the marker is the
        // bundle's last entry the update failed before it.
        EXPECT_EQ(ReadFile(device.Nand(ca)), s.root.CertificatePem());
        EXPECT_FALSE(testsupport::Exists(device.Nand("etc/zup-ca.pem.bundle")));
        EXPECT_FALSE(testsupport::Exists(device.Nand("etc/skip-update"))) << "no marker";

        // The operator's next bundle, signed under the old CA, must install cleanly. Its motd
        // carries the case name, which shows this run's write and not an earlier one.
        SignFile(PutBundle({{"etc/motd", c.name}}), s.leaf);
        r = Update();
        EXPECT_TRUE(InOrder(r.out, {"Verify success.\n", "Bundle extraction is complete.\n"}))
            << r.out;
        EXPECT_EQ(r.out.find("Extract error"), std::string::npos) << r.out;
        EXPECT_EQ(ReadFile(device.Nand("etc/motd")), c.name);
        EXPECT_EQ(ReadFile(device.Nand(ca)), s.root.CertificatePem());
        ::unlink(device.Nand("etc/new-ca.pem").c_str());
    }
}

}  // namespace
