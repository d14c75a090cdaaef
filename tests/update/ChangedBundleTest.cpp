#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/update/BundleFixture.h"
#include "update/BlockPins.h"
#include "update/BundleError.h"

// A stick that answers a later read differently from the verification's: whatever it serves, the
// extraction installs exactly the bytes that were verified, or nothing more.

using fixture::Sandbox;
using fixture::StepRun;
using testsupport::OverwriteFile;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Entry offsets: head 64, then per entry a 512-byte head and a 4-byte length before the data.
constexpr size_t kSmall = 100;
constexpr size_t kApp = 20000;
constexpr size_t kLarge = 40000;
constexpr long kLargeData = 64 + (512 + 4) * 3 + kSmall + kApp;

// The same layout with other bytes: a well-formed bundle of the same size, as an attacker would
// put in place of the verified one.
std::string MakeBundle(const std::string& path, char fill) {
    fixture::Bundle bundle(path);
    return bundle.File("etc/a", std::string(kSmall, fill))
        .File("arvel/arvel", std::string(kApp, fill))
        .Large("big", std::string(kLarge, fill))
        .Finish();
}

struct Stick {
    std::string bundle;
    std::string hostile;  // same size, other bytes
};

using Change = std::function<void(const Stick&)>;

const Change kRewrite = [](const Stick& s) {
    ASSERT_TRUE(OverwriteFile(s.bundle, 0, ReadFile(s.hostile)));
};
const Change kRewriteFirstBlock = [](const Stick& s) {
    ASSERT_TRUE(OverwriteFile(s.bundle, 0, ReadFile(s.hostile).substr(0, BlockPins::kBlockSize)));
};
const Change kShorten = [](const Stick& s) {
    ASSERT_EQ(::truncate(s.bundle.c_str(), static_cast<off_t>(ReadFile(s.bundle).size() - 1000)),
              0);
};
const Change kGrow = [](const Stick& s) {
    std::FILE* f = std::fopen(s.bundle.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs(std::string(10000, 'H').c_str(), f);
    std::fclose(f);
};
const Change kChangeLargeFile = [](const Stick& s) {
    ASSERT_TRUE(OverwriteFile(s.bundle, kLargeData + kLarge / 2, std::string(16, 'H')));
};

// When the stick changes the bundle.
enum class When {
    kVerifying,     // once the verification read its first 8 KiB
    kVerified,      // at "Verify success."
    kExtractStart,  // at "Extract start."
    kExtracting,    // once a third of the bundle was extracted: the application is being read
};

struct Case {
    const char* name;
    When when;
    Change change;
    int verifyResult;
    int extractResult;  // when verified
};

// Runs a pass, calling change (if any) before the step that `due` allows first.
StepRun RunChanging(BundleReader& reader, int (BundleReader::*step)(),
                    const std::function<bool(int steps)>& due,
                    const std::function<void()>& change) {
    StepRun run;
    bool changed = false;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 100000; ++i) {
        if (due && !changed && due(i)) {
            change();
            changed = true;
        }
        const int result = (reader.*step)();
        run.results.push_back(result);
        if (result < 0 || result == 101)
            break;
    }
    run.out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(changed, due != nullptr) << "the change came too late";
    return run;
}

// A block matches only its own bytes, whole, at its own place: fed in any parts, under this
// update's key (with a CA) or by its checksum (without).
TEST(BlockPinsTest, ABlockMatchesOnlyItsOwnBytesAtItsOwnPlace) {
    constexpr size_t kBlock = BlockPins::kBlockSize;
    std::string bundle(3 * kBlock + 100, '\0');
    for (size_t i = 0; i < bundle.size(); ++i)
        bundle[i] = static_cast<char>(i * 7 + i / 251);
    const auto* bytes = reinterpret_cast<const uint8_t*>(bundle.data());
    std::string changed = bundle;
    changed[kBlock + 5] ^= 1;
    const auto* other = reinterpret_cast<const uint8_t*>(changed.data());
    struct Case {
        const char* name;
        uint64_t index;
        const uint8_t* data;
        size_t length;
        bool matches;
    };
    const Case cases[] = {
        {"each block as it was", 0, bytes, kBlock, true},
        {"the second", 1, bytes + kBlock, kBlock, true},
        {"the short last one", 3, bytes + 3 * kBlock, 100, true},
        {"one bit changed", 1, other + kBlock, kBlock, false},
        {"a block at another block's place", 2, bytes + kBlock, kBlock, false},
        {"a block cut short", 0, bytes, kBlock - 1, false},
        {"the last one grown", 3, bytes + 3 * kBlock, 101, false},
        {"past the end", 4, bytes, 100, false},
    };
    // One object for both, as the reader keeps one for all its updates.
    BlockPins pins;
    for (const BlockPins::Guard guard :
         {BlockPins::Guard::kAccidents, BlockPins::Guard::kAttacks}) {
        SCOPED_TRACE(guard == BlockPins::Guard::kAttacks ? "keyed tags" : "checksums");
        ASSERT_TRUE(pins.Begin(bundle.size(), guard));
        EXPECT_EQ(pins.Guarding(), guard);
        // Parts that straddle the blocks, as the verification's reads behind the head do.
        for (size_t at = 0; at < bundle.size(); at += 64 + (at % 3) * kBlock)
            pins.Feed(bytes + at, std::min<size_t>(64 + (at % 3) * kBlock, bundle.size() - at));
        ASSERT_TRUE(pins.Complete());
        EXPECT_EQ(pins.BlockLength(3), 100u);
        EXPECT_EQ(pins.BlockLength(4), 0u);
        for (const Case& c : cases)
            EXPECT_EQ(pins.Matches(c.index, c.data, c.length), c.matches) << c.name;

        // The same bytes, fed short, pin nothing.
        BlockPins shorter;
        ASSERT_TRUE(shorter.Begin(bundle.size(), guard));
        shorter.Feed(bytes, bundle.size() - 1);
        EXPECT_FALSE(shorter.Complete());
        EXPECT_FALSE(shorter.Matches(0, bytes, kBlock));
    }
}

TEST(ChangedBundleTest, OnlyVerifiedBytesAreInstalled) {
    Sandbox honestBox;
    const std::string reference = MakeBundle(honestBox.BundlePath(), 'a');
    ASSERT_EQ(honestBox.Install(reference).Last(), 101);
    const auto installed = fixture::Snapshot(honestBox.Root());

    const Case cases[] = {
        {"rewritten at Verify success", When::kVerified, kRewrite, 101, kErrorBundleChanged},
        {"rewritten at Extract start", When::kExtractStart, kRewrite, 101, kErrorBundleChanged},
        {"rewritten while the application is read", When::kExtracting, kRewrite, 101,
         kErrorBundleChanged},
        {"first block rewritten after it was verified", When::kVerifying, kRewriteFirstBlock, 101,
         kErrorBundleChanged},
        {"rewritten during the verification", When::kVerifying, kRewrite, kErrorDigest, 0},
        {"made shorter once verified", When::kVerified, kShorten, 101, kErrorBundleChanged},
        {"made shorter during the verification", When::kVerifying, kShorten, kErrorBundleChanged,
         0},
        {"grown once verified", When::kVerified, kGrow, 101, 101},
        {"grown during the verification", When::kVerifying, kGrow, kErrorBundleChanged, 0},
        {"a few bytes of a large file changed", When::kVerified, kChangeLargeFile, 101,
         kErrorBundleChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        const testsupport::TempDir elsewhere;
        const Stick stick{MakeBundle(box.BundlePath(), 'a'),
                          MakeBundle(elsewhere / "hostile.zup", 'H')};
        const std::function<void()> change = [&] { c.change(stick); };
        BundleReader& reader = box.reader;
        reader.SetBundlePath(stick.bundle);
        reader.SetDestinationRoot(box.Root());
        std::function<bool(int)> inVerify;
        std::function<bool(int)> inExtract;
        switch (c.when) {
            case When::kVerifying:
                inVerify = [](int steps) { return steps == 2; };
                break;
            case When::kVerified:
                inExtract = [](int steps) { return steps == 0; };
                break;
            case When::kExtractStart:
                inExtract = [](int steps) { return steps == 1; };
                break;
            case When::kExtracting:
                inExtract = [&reader](int) { return reader.Progress() >= 33; };
                break;
        }
        const StepRun verify = RunChanging(reader, &BundleReader::VerifyStep, inVerify, change);
        ASSERT_EQ(verify.Last(), c.verifyResult) << verify.out;
        if (c.verifyResult == 101) {
            const StepRun extract =
                RunChanging(reader, &BundleReader::ExtractStep, inExtract, change);
            EXPECT_EQ(extract.Last(), c.extractResult) << extract.out;
            if (c.extractResult == kErrorBundleChanged) {
                EXPECT_NE(extract.out.find("Bundle file changed during update.\n"),
                          std::string::npos)
                    << extract.out;
            }
        } else {
            EXPECT_NE(verify.out.find(BundleReader::ErrorText(c.verifyResult)), std::string::npos)
                << verify.out;
        }
        const auto after = fixture::Snapshot(box.Root());
        EXPECT_FALSE(fixture::HoldsHostileBytes(after));
        if (c.verifyResult == 101 && c.extractResult == 101) {
            EXPECT_EQ(after, installed);
        }
        // The honest bundle again: the installation converges.
        WriteFile(stick.bundle, ReadFile(reference));
        EXPECT_EQ(box.Install(stick.bundle).Last(), 101);
        EXPECT_EQ(fixture::Snapshot(box.Root()), installed);
        EXPECT_EQ(box.OutsideState(), honestBox.OutsideState());
    }
}

}  // namespace
