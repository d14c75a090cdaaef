// zup extract from a stick that serves other bytes once the bundle was verified: the program
// itself, paused at one of its lines while the bundle is rewritten in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"
#include "tests/update/BundleFixture.h"
#include "tests/update/SigningFixture.h"

namespace {

using testsupport::OverwriteFile;
using testsupport::ProcessResult;
using testsupport::ReadFile;
using testsupport::WriteFile;

// A first file long enough for zup to be stopped while it is written, then the files the attacker
// goes for.
constexpr size_t kData = 2 << 20;
constexpr size_t kApp = 20000;
constexpr size_t kLarge = 40000;
// Head 64, then per entry a 512-byte head and a 4-byte length before its data.
constexpr long kLargeData = 64 + (512 + 4) * 3 + kData + kApp;

std::string Data() {
    std::string data(kData, '\0');
    uint32_t x = 1;
    for (char& c : data) {
        x = x * 1103515245 + 12345;
        c = static_cast<char>('a' + (x >> 16) % 26);
    }
    return data;
}

// The same layout with other bytes in the last two files: what an attacker puts in place of the
// verified bundle.
void MakeBundle(const std::string& path, char fill) {
    fixture::Bundle(path)
        .File("arvel/data", Data())
        .File("arvel/arvel", std::string(kApp, fill))
        .Large("boot/zImage", std::string(kLarge, fill))
        .Finish();
}

TEST(ZupChangedStickTest, ExtractInstallsOnlyVerifiedBytes) {
    fixture::UseTargetSystem();
    const testsupport::TempDir dir;
    MakeBundle(dir / "honest.zup", 'a');
    MakeBundle(dir / "hostile.zup", 'H');
    ASSERT_TRUE(WriteFile(dir / "ca.pem", fixture::TestSigners().root.CertificatePem()));
    const std::string honest = ReadFile(dir / "honest.zup");
    const std::string hostile = ReadFile(dir / "hostile.zup");

    struct Case {
        const char* name;
        bool withCa;
        const char* line;  // zup is paused once it printed this
        long at;           // where the hostile bytes go, and how many
        size_t length;
    };
    const Case cases[] = {
        {"rewritten at Verify success", false, "Verify success.\n", 0, hostile.size()},
        {"rewritten at Extract start", false, "Extract start.\n", 0, hostile.size()},
        {"a few bytes of a large file", false, "Verify success.\n", kLargeData + kLarge / 2, 16},
        {"rewritten at Verify success, with a CA", true, "Verify success.\n", 0, hostile.size()},
        {"a few bytes of a large file, with a CA", true, "Extract start.\n",
         kLargeData + kLarge / 2, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempDir run;
        const std::string stick = run / "b.zup";
        ASSERT_TRUE(WriteFile(stick, honest));
        if (c.withCa)
            fixture::SignFile(stick, fixture::TestSigners().leaf);
        testsupport::MakeDirs(run / "out");
        std::vector<std::string> args = {"extract", stick, run / "out"};
        if (c.withCa)
            args.insert(args.begin() + 1, {"--ca", dir / "ca.pem"});
        // The change must come before zup reads the last file: a loaded machine may stop it
        // later than asked, then it goes again.
        bool changed = false;
        ProcessResult extract;
        for (int attempt = 0; attempt < 5 && !changed; ++attempt) {
            extract = testsupport::RunProgramPausedWhen(
                "zup", args,
                [&c](const std::string& out) { return out.find(c.line) != std::string::npos; },
                [&](const std::string& out) {
                    if (out.find("Extracting: boot/zImage") == std::string::npos)
                        changed = OverwriteFile(stick, c.at, hostile.substr(c.at, c.length));
                },
                testsupport::Output::kTerminal);
        }
        ASSERT_TRUE(changed) << extract.out << extract.err;
        EXPECT_EQ(extract.status, 1) << extract.out << extract.err;
        EXPECT_NE(extract.out.find("Bundle file changed during update.\n"), std::string::npos)
            << extract.out;
        EXPECT_NE(extract.err.find("extract failed (-52)"), std::string::npos) << extract.err;
        EXPECT_FALSE(fixture::HoldsHostileBytes(fixture::Snapshot(run / "out")));

        // The honest bundle again: the tree converges on it.
        ASSERT_TRUE(WriteFile(stick, honest));
        const ProcessResult again = testsupport::RunProgram("zup", args);
        EXPECT_EQ(again.status, 0) << again.out << again.err;
        EXPECT_EQ(ReadFile(run / "out/boot/zImage"), std::string(kLarge, 'a'));
        EXPECT_EQ(ReadFile(run / "out/arvel/arvel"), std::string(kApp, 'a'));
    }
}

}  // namespace
