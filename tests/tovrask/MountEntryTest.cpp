/*
 * Checks the mount table that CreateMountTable builds and the Mount and Unmount calls of its
 * entries, against a host backend rooted in a temporary directory. The fixture installs that
 * backend and makes the device folders and mount points that the entries use. The stick's device,
 * dev/sda1, and the NAND's boot folder are left out, so those mounts fail until a test makes them.
 * Entries report each outcome by printing, so every operation is checked through what it writes to
 * stdout.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/HostSystem.h"
#include "tests/support/TempDir.h"
#include "tovrask/MountEntry.h"

using testsupport::MakeDirs;
using testsupport::TempDir;

class MountEntryTest : public ::testing::Test {
protected:
    // host is built from root.Path(), which works only because root is declared before host and so
    // is constructed first.
    MountEntryTest() : host(root.Path(), platform::HostFramebuffer::Config{}) {
        // From here on the platform calls of the mount entries go to this backend and act inside
        // the temporary root.
        platform::Install(&host);
        for (const char* dir :
             {"dev/mtdblock4", "dev/mmcblk0p1", "mnt/nand", "mnt/usb", "mnt/maps"}) {
            MakeDirs(root / dir);
        }
    }

    // What the operations print, with their results.
    template <typename F>
    std::string Printed(F f) {
        // Lines printed outside the captured call are not part of the result.
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }

    TempDir root;
    platform::HostSystem host;
};

TEST_F(MountEntryTest, TheTableFollowsTheBoard) {
    // Only board 2 moves the NAND to mtdblock2; 0, 1 and 7 all give mtdblock4, and every other
    // entry is the same for all four.
    for (int cpu : {0, 1, 2, 7}) {
        const auto table = CreateMountTable(cpu);
        ASSERT_EQ(table.size(), 4u);
        EXPECT_EQ(table[kMountNand]->device, cpu == 2 ? "/dev/mtdblock2" : "/dev/mtdblock4");
        EXPECT_EQ(table[kMountNand]->directory, "/mnt/nand/");
        EXPECT_EQ(table[kMountNand]->fsType, "yaffs2");
        EXPECT_EQ(table[kMountBoot]->directory, "/mnt/nand/boot/");
        EXPECT_EQ(table[kMountMaps]->device, "/dev/mmcblk0p2");
        EXPECT_EQ(table[kMountUsb]->device, "/dev/sda1");
        EXPECT_EQ(table[kMountUsb]->fsType, "vfat");
        EXPECT_TRUE(table[kMountUsb]->options.empty());
    }
}

TEST_F(MountEntryTest, MountingTwiceOrUnmountingWhatIsNotMountedIsQuiet) {
    auto table = CreateMountTable(1);
    MountEntry& nand = *table[kMountNand];
    const char* dir = nullptr;
    // The first Mount prints its line and returns the directory it mounted.
    EXPECT_EQ(Printed([&] { dir = nand.Mount(); }), "Mounted /mnt/nand/\n");
    EXPECT_STREQ(dir, "/mnt/nand/");
    // A second Mount of a mounted entry prints nothing but still returns the same directory.
    EXPECT_EQ(Printed([&] { dir = nand.Mount(); }), "");
    EXPECT_STREQ(dir, "/mnt/nand/");
    EXPECT_EQ(Printed([&] { table[kMountUsb]->Unmount(); }), "");
    EXPECT_EQ(Printed([&] { nand.Unmount(); }), "Unmounting /mnt/nand/ ... Ok.\n");
    EXPECT_FALSE(nand.mounted);
}

TEST_F(MountEntryTest, FailuresSayWhatAndKeepTheRecord) {
    auto table = CreateMountTable(1);
    // dir starts non-null, so the nullptr check proves that the failed Mount wrote it.
    const char* dir = "x";
    EXPECT_EQ(Printed([&] { dir = table[kMountUsb]->Mount(); }), "Mount /mnt/usb/ failed.\n");
    EXPECT_EQ(dir, nullptr);
    EXPECT_FALSE(table[kMountUsb]->mounted);
    // The boot entry fails while dev/mtdblock4/boot does not exist.
    EXPECT_EQ(Printed([&] { dir = table[kMountBoot]->Mount(); }),
              "Mount /mnt/nand/boot/ failed.\n");

    table[kMountNand]->Mount();
    MakeDirs(root / "dev/mtdblock4/boot");
    testing::internal::CaptureStdout();
    table[kMountBoot]->Mount();
    // The boot mount's own line is dropped; only the NAND unmount below is checked.
    testing::internal::GetCapturedStdout();
    // The boot partition inside the NAND keeps the NAND busy.
    EXPECT_EQ(Printed([&] { table[kMountNand]->Unmount(); }),
              "Unmounting /mnt/nand/ ... FAILED - 16!\n");
    // A failed unmount leaves mounted set, so the entry is still treated as mounted.
    EXPECT_TRUE(table[kMountNand]->mounted) << "a later Unmount tries again";
    // Unmounting the inner boot mount first frees the NAND, so both succeed in this order.
    EXPECT_EQ(Printed([&] {
                  table[kMountBoot]->Unmount();
                  table[kMountNand]->Unmount();
              }),
              "Unmounting /mnt/nand/boot/ ... Ok.\nUnmounting /mnt/nand/ ... Ok.\n");
}
