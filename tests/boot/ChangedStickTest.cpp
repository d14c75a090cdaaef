// A stick that serves the update differently once the display has verified it, end to end through
// tovrask-sim: the display stops the update before a byte that was not verified reaches the NAND
// or the boot partition, shows "Boot options" at the next start, and the honest bundle then
// installs as it always would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/boot/DeviceRoot.h"
#include "tests/update/BundleFixture.h"

using testsupport::OverwriteFile;
using testsupport::ProcessResult;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

const std::string kUpdateKeys =
    "until:\"m_eState == sUpgrade\" wait:100 DOWN ENTER until:\"Mounted /mnt/usb/\" wait:100 ENTER "
    "until:\"m_eState == sUpgrade\" wait:100 stop";

constexpr size_t kKernel = 300000;
constexpr size_t kApplication = 2u << 20;
constexpr size_t kMaps = 200000;

// Every file stored, so that the hostile bundle has the same size and layout as the honest one.
std::string Bundle(const std::string& path, char fill) {
    fixture::Bundle bundle(path);
    bundle.File("boot/zImage", std::string(kKernel, fill))
        .File("arvel/arvel", std::string(kApplication, fill), 0100755)
        .Large("arvel/maps.dat", std::string(kMaps, fill))
        .File("etc/skip-update", "1");
    return bundle.Finish();
}

void Prepare(const DeviceRoot& device) {
    device.InstallApplication(1000, false);
    WriteFile(device.Boot("zImage"), "old kernel");
    device.InsertUsb();
    Bundle(device.Usb("release.zup"), 'a');
}

std::map<std::string, std::string> Media(const DeviceRoot& device) {
    std::map<std::string, std::string> media;
    for (const auto& e : fixture::Snapshot(device.Nand("")))
        media["nand/" + e.first] = e.second;
    for (const auto& e : fixture::Snapshot(device.Boot("")))
        media["boot/" + e.first] = e.second;
    media.erase("nand/var/reboot");
    return media;
}

struct Case {
    const char* name;
    const char* when;  // the line after which the stick changes the bundle
    std::function<void(const std::string& bundle, const std::string& hostile)> change;
    bool installs;  // the verified bytes, and only they
};

TEST(ChangedStickTest, TheDisplayInstallsOnlyWhatItVerified) {
    fixture::UseTargetSystem();
    DeviceRoot clean;
    Prepare(clean);
    const ProcessResult honest = clean.Run(kUpdateKeys);
    ASSERT_NE(honest.out.find("Bundle extraction is complete.\n"), std::string::npos) << honest.out;
    const auto installed = Media(clean);
    const testsupport::TempDir elsewhere;
    const std::string hostile = Bundle(elsewhere / "hostile.zup", 'H');

    const auto rewrite = [](const std::string& b, const std::string& h) {
        ASSERT_TRUE(OverwriteFile(b, 0, ReadFile(h)));
    };
    // The large file's data lies at the bundle's end, before the last entry.
    const auto changeMaps = [](const std::string& b, const std::string&) {
        const long end = static_cast<long>(ReadFile(b).size()) - (512 + 4 + 1);
        ASSERT_TRUE(OverwriteFile(b, end - static_cast<long>(kMaps / 2), std::string(16, 'H')));
    };
    const Case cases[] = {
        {"rewritten at Verify success", "Verify success.\n", rewrite, false},
        {"rewritten at Extract start", "Extract start.\n", rewrite, false},
        {"rewritten while the application is written", "Extracting: arvel/arvel", rewrite, false},
        {"rewritten during the verification", "ZUP Verify start", rewrite, false},
        {"made shorter", "Verify success.\n",
         [](const std::string& b, const std::string&) {
             ASSERT_EQ(::truncate(b.c_str(), static_cast<off_t>(ReadFile(b).size() - 5000)), 0);
         },
         false},
        {"grown", "Verify success.\n",
         [](const std::string& b, const std::string&) {
             WriteFile(b, ReadFile(b) + std::string(100000, 'H'));
         },
         true},
        {"a few bytes of a large file changed", "Verify success.\n", changeMaps, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRoot device;
        Prepare(device);
        const auto before = Media(device);
        const std::string bundle = device.Usb("release.zup");
        const std::string verified = ReadFile(bundle);
        bool changed = false;
        const ProcessResult r = device.RunPausedWhen(
            kUpdateKeys,
            [&](const std::string& out) { return out.find(c.when) != std::string::npos; },
            [&] {
                c.change(bundle, hostile);
                changed = true;
            });
        ASSERT_TRUE(changed) << r.out;
        const auto after = Media(device);
        for (const auto& [path, what] : after) {
            EXPECT_EQ(what.find("HHHH"), std::string::npos) << path;
            // Each file as it was, or as the honest update leaves it.
            const auto was = before.find(path);
            const auto is = installed.find(path);
            EXPECT_TRUE((was != before.end() && was->second == what) ||
                        (is != installed.end() && is->second == what))
                << path;
        }
        if (c.installs) {
            EXPECT_NE(r.out.find("Bundle extraction is complete.\n"), std::string::npos) << r.out;
            EXPECT_EQ(after, installed);
            continue;
        }
        const bool atVerify = r.out.find("Verify error -52.\n") != std::string::npos ||
                              r.out.find("Verify error -43.\n") != std::string::npos;
        const bool atExtract =
            r.out.find("Bundle file changed during update.\n") != std::string::npos &&
            r.out.find("Extract error -52.\n") != std::string::npos;
        EXPECT_TRUE(atVerify || atExtract) << r.out;
        EXPECT_EQ(r.out.find("Bundle extraction is complete."), std::string::npos) << r.out;
        EXPECT_FALSE(testsupport::Exists(device.Nand("etc/skip-update")));

        // The next start shows the menu; the honest bundle then installs.
        WriteFile(bundle, verified);
        const ProcessResult rerun = device.Run(kUpdateKeys);
        EXPECT_NE(rerun.out.find("Init: Skip file not found.\n"), std::string::npos) << rerun.out;
        EXPECT_NE(rerun.out.find("Bundle extraction is complete.\n"), std::string::npos)
            << rerun.out;
        EXPECT_EQ(Media(device), installed);
    }
}

}  // namespace
