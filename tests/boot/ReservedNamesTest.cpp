// The names an installation keeps for itself, refused alike by the device (through tovrask-sim)
// and by zup extract: a tree zup makes is one a display would hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/boot/DeviceRoot.h"
#include "tests/update/BundleFixture.h"
#include "tests/update/ZupProgram.h"

using testsupport::Exists;
using testsupport::ProcessResult;
using testsupport::ReadFile;

namespace {

struct Case {
    const char* name;
    std::function<void(fixture::Bundle&)> add;
    const char* reserved;  // nothing may appear there
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"the set-aside marker", [](fixture::Bundle& b) { b.File("etc/skip-update.held", "1"); },
         "etc/skip-update.held"},
        {"the bundle's marker", [](fixture::Bundle& b) { b.File("etc/skip-update.bundle", "1"); },
         "etc/skip-update.bundle"},
        {"the held CA file",
         [](fixture::Bundle& b) { b.File("etc/zup-ca.pem.bundle", "a CA, later"); },
         "etc/zup-ca.pem.bundle"},
        {"the held CA file through a link",
         [](fixture::Bundle& b) { b.Link("cfg", "etc").File("cfg/zup-ca.pem.bundle", "a CA"); },
         "etc/zup-ca.pem.bundle"},
        {"a temporary name", [](fixture::Bundle& b) { b.File("etc/.motd.zup-new", "1"); },
         "etc/.motd.zup-new"},
        // The CA file is one file: what is held back must be checked and removed whole.
        {"a file below the CA file",
         [](fixture::Bundle& b) { b.Dir("etc/zup-ca.pem").File("etc/zup-ca.pem/ca.pem", "x"); },
         "etc/zup-ca.pem.bundle/ca.pem"},
    };
    return cases;
}

// The reserved entry first, so that nothing else of the bundle can have made its name.
void Fill(const Case& c, fixture::Bundle* bundle) {
    bundle->Dir("etc");
    c.add(*bundle);
    bundle->File("etc/skip-update", "1").File("etc/motd", "after");
}

TEST(ReservedNamesTest, TheDeviceRefusesEveryReservedName) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        DeviceRoot device;
        device.InstallApplication(1000, false);
        device.InsertUsb();
        fixture::Bundle bundle(device.Usb("release.zup"));
        Fill(c, &bundle);
        bundle.Finish();
        const ProcessResult r = device.RunUpdate();
        EXPECT_EQ(r.status, 124) << r.out;
        EXPECT_TRUE(InOrder(r.out, {"Extract start.\n", "Failed to create destination file.\n",
                                    "Extract error -37.\n", "m_eState == sUpgrade\n"}))
            << r.out;
        EXPECT_FALSE(Exists(device.Nand(c.reserved)));
        EXPECT_FALSE(Exists(device.Nand("etc/skip-update")));
        EXPECT_FALSE(Exists(device.Nand("etc/motd")));
    }
}

TEST(ReservedNamesTest, ZupExtractRefusesThemAsTheDeviceDoes) {
    fixture::UseTargetSystem();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::MakeDirs(dir / "out/etc");
        fixture::Bundle bundle(dir / "b.zup");
        Fill(c, &bundle);
        bundle.Finish();
        const ProcessResult r = fixture::Zup({"extract", dir / "b.zup", dir / "out"});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find("Failed to create destination file.\n"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("extract failed (-37)"), std::string::npos) << r.err;
        EXPECT_FALSE(Exists(dir / ("out/" + std::string(c.reserved))));
        EXPECT_FALSE(Exists(dir / "out/etc/skip-update"));
        EXPECT_FALSE(Exists(dir / "out/etc/motd"));
    }
}

}  // namespace
