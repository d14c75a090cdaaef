/*
 * Runs platform::HostMounts against a temporary folder that stands for the device's root. The
 * fixture makes media folders under dev/ and mount points under mnt/. Its helpers turn a failed
 * Mount or Unmount into the errno value it left. The tests cover which mount a path translates
 * through, the errno of each refused call, and links on a medium that resolve inside the root.
 * They also cover HostShell rewriting and running commands, and translation on another thread
 * while mounts change.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "platform/HostMounts.h"
#include "platform/HostShell.h"
#include "tests/support/TempDir.h"

using testsupport::Exists;
using testsupport::MakeDirs;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

class HostMountsTest : public ::testing::Test {
protected:
    // root is declared before mounts, so it is built first and root.Path() already exists here.
    // event-like is a plain file and stands for a device that is not a folder.
    HostMountsTest() : mounts(root.Path()) {
        MakeDirs(root / "dev/mtdblock4/boot");
        MakeDirs(root / "dev/mmcblk0p1");
        MakeDirs(root / "dev/sda1");
        MakeDirs(root / "mnt/nand");
        MakeDirs(root / "mnt/usb");
        WriteFile(root / "dev/mtdblock4/etc-file", "nand");
        WriteFile(root / "dev/mmcblk0p1/zImage", "kernel");
        WriteFile(root / "dev/event-like", "");
    }

    // Returns 0 on success or the errno the failed call left. errno is cleared first, so a value
    // left by an earlier call is not reported.
    int Mount(const char* device, const char* point) {
        errno = 0;
        return mounts.Mount(device, point) == 0 ? 0 : errno;
    }
    int Unmount(const char* point) {
        errno = 0;
        return mounts.Unmount(point) == 0 ? 0 : errno;
    }

    TempDir root;
    platform::HostMounts mounts;
};

TEST_F(HostMountsTest, MountingBindsTheMediumAndTheLongestMountPointWins) {
    // With nothing mounted, the doubled separator is dropped and the path maps straight under the
    // root.
    EXPECT_EQ(mounts.Translate("/mnt/nand//etc-file", true), root / "mnt/nand/etc-file");
    ASSERT_EQ(Mount("/dev/mtdblock4", "/mnt/nand/"), 0);
    EXPECT_EQ(mounts.Translate("/mnt/nand//etc-file", true), root / "dev/mtdblock4/etc-file");
    // /mnt/nand/boot/ is longer than /mnt/nand/, so zImage is read from mmcblk0p1 and not from
    // mtdblock4/boot.
    ASSERT_EQ(Mount("/dev/mmcblk0p1", "/mnt/nand/boot/"), 0);
    EXPECT_EQ(ReadFile(mounts.Translate("/mnt/nand/boot/zImage", true)), "kernel");
    // A path under no mount point maps directly under the root, even if nothing exists there.
    EXPECT_EQ(mounts.Translate("/proc/cmdline", true), root / "proc/cmdline");
}

TEST_F(HostMountsTest, ErrorsAreTheKernels) {
    // sdb1 has no folder under dev/, so the mount gives ENOENT. event-like exists but is a file,
    // so the next mount gives ENOTBLK.
    EXPECT_EQ(Mount("/dev/sdb1", "/mnt/usb/"), ENOENT);  // no medium
    EXPECT_EQ(Mount("/dev/event-like", "/mnt/usb/"), ENOTBLK);
    EXPECT_EQ(Mount("/dev/sda1", "/mnt/missing/"), ENOENT);         // no mount point
    // boot/ exists only inside mtdblock4, so while the NAND is not mounted the mount point itself
    // is missing.
    EXPECT_EQ(Mount("/dev/mmcblk0p1", "/mnt/nand/boot/"), ENOENT);  // only inside the NAND
    EXPECT_EQ(Unmount("/mnt/usb/"), EINVAL);                        // not mounted
    ASSERT_EQ(Mount("/dev/sda1", "/mnt/usb/"), 0);
    EXPECT_EQ(Mount("/dev/sda1", "/mnt/usb/"), EBUSY);
    // A medium already mounted elsewhere is busy too, and the point given without its trailing
    // separator is still matched.
    EXPECT_EQ(Mount("/dev/mtdblock4", "/mnt/usb"), EBUSY);

    ASSERT_EQ(Mount("/dev/mtdblock4", "/mnt/nand/"), 0);
    ASSERT_EQ(Mount("/dev/mmcblk0p1", "/mnt/nand/boot/"), 0);
    EXPECT_EQ(Unmount("/mnt/nand/"), EBUSY);  // the boot partition is mounted inside it
    EXPECT_EQ(Unmount("/mnt/nand/boot/"), 0);

    // StreamOpened ties the FILE to its guest path, so Unmount can count it as open on the mount.
    // StreamClosed must come before the unmount can succeed.
    FILE* open = std::fopen(mounts.Translate("/mnt/nand/etc-file", true).c_str(), "r");
    ASSERT_NE(open, nullptr);
    mounts.StreamOpened(open, "/mnt/nand/etc-file");
    EXPECT_EQ(Unmount("/mnt/nand/"), EBUSY);  // a file on it is still open
    mounts.StreamClosed(open);
    std::fclose(open);
    EXPECT_EQ(Unmount("/mnt/nand/"), 0);
    EXPECT_EQ(Unmount("/mnt/usb/"), 0);
}

TEST_F(HostMountsTest, LinksOnTheMediaStayInsideTheRoot) {
    ASSERT_EQ(Mount("/dev/mtdblock4", "/mnt/nand/"), 0);
    // passwd is an absolute link, up climbs further than the root allows, and self points back
    // through the mount point.
    ASSERT_EQ(::symlink("/etc/passwd", (root / "dev/mtdblock4/passwd").c_str()), 0);
    ASSERT_EQ(::symlink("../../../../../..", (root / "dev/mtdblock4/up").c_str()), 0);
    ASSERT_EQ(::symlink("/mnt/nand/etc-file", (root / "dev/mtdblock4/self").c_str()), 0);
    // With follow true, an absolute target resolves from the root and not from the host's /. With
    // false, the final link itself is returned. The chain of ".." stops at the root.
    EXPECT_EQ(mounts.Translate("/mnt/nand/passwd", true), root / "etc/passwd");
    EXPECT_EQ(mounts.Translate("/mnt/nand/passwd", false), root / "dev/mtdblock4/passwd");
    EXPECT_EQ(mounts.Translate("/mnt/nand/up/etc/shadow", true), root / "etc/shadow");
    EXPECT_EQ(mounts.Translate("/mnt/nand/self", true), root / "dev/mtdblock4/etc-file");
}

TEST_F(HostMountsTest, ShellCommandsNameOnlyTheRoot) {
    platform::HostShell shell(mounts);
    ASSERT_EQ(Mount("/dev/sda1", "/mnt/usb/"), 0);
    // Each absolute argument is translated, even /dev/mtd4, which does not exist. The doubled
    // separator and the glob come out after the medium's folder.
    EXPECT_EQ(shell.Rewrite("flash_eraseall /dev/mtd4"), "flash_eraseall " + (root / "dev/mtd4"));
    EXPECT_EQ(shell.Rewrite("rm -rf /mnt/usb//*"), "rm -rf " + (root / "dev/sda1/*"));

    MakeDirs(root / "sbin");
    // The script writes its arguments into a file named after its first argument and exits with 3.
    // That shows both the translated argument and the status Run returns.
    WriteFile(root / "sbin/flash_eraseall", "#!/bin/sh\necho \"$@\" > \"$1.erased\"\nexit 3\n");
    ::chmod((root / "sbin/flash_eraseall").c_str(), 0755);
    const int status = shell.Run("flash_eraseall /dev/mtd4");
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_TRUE(Exists(root / "dev/mtd4.erased"));
    // Programs of the workstation are not on the device's path.
    const int missing = shell.Run("ls /");
    // 127 is the status a shell gives for a command it cannot find.
    EXPECT_EQ(WEXITSTATUS(missing), 127);
}

// The key thread opens its device while the main loop mounts and unmounts the media: the table
// must not change under a translation (ThreadSanitizer builds report it otherwise).
TEST_F(HostMountsTest, TranslatingWhileTheMainLoopMounts) {
    std::atomic<bool> done{false};
    // The path translated here passes through no mount point, so its expected value stays fixed
    // while the loop below mounts and unmounts.
    std::thread keys([&] {
        while (!done.load()) {
            const std::string path = mounts.Translate("/dev/event2", true);
            EXPECT_EQ(path, root / "dev/event2");
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Each round mounts and unmounts both media in reverse order, so every mount succeeds
        // again on the next round.
        ASSERT_EQ(Mount("/dev/mtdblock4", "/mnt/nand/"), 0);
        ASSERT_EQ(Mount("/dev/sda1", "/mnt/usb/"), 0);
        ASSERT_EQ(Unmount("/mnt/usb/"), 0);
        ASSERT_EQ(Unmount("/mnt/nand/"), 0);
    }
    // keys is joined only after the flag is set, so the thread ends its loop before join returns.
    done = true;
    keys.join();
}
