// The boot state machine driven directly, with the clock set by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "gui/MenuItem.h"
#include "gui/WidgetManager.h"
#include "gui/WidgetStatic.h"
#include "platform/HostSystem.h"
#include "tests/support/TempDir.h"
#include "tovrask/AccessCodes.h"
#include "tovrask/ApplicationEvents.h"
#include "tovrask/DialogUpgrade.h"
#include "tovrask/WidgetMain.h"
#include "update/BundleWriter.h"

using testsupport::Exists;
using testsupport::MakeDirs;
using testsupport::TempDir;
using testsupport::WriteFile;
using tovrask::WidgetMain;

namespace {

// The size check comes first: when end is longer than text, the subtraction would wrap around, so
// the result is false without calling compare; for example "ab" against "abc".
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Each test gets a fresh temporary root with a host backend installed, a clock at 100 s, and a
// WidgetMain whose start-up output is thrown away. There is no dev/sda1 or dev/mmcblk0p1, so the
// stick and boot partition do not mount unless a test makes them.
class WidgetMainTest : public ::testing::Test {
protected:
    WidgetMainTest() : host(root.Path(), platform::HostFramebuffer::Config{}) {
        platform::Install(&host);
        // A start at 100 s leaves room for the tests to move the clock forward by whole seconds
        // and milliseconds.
        SetClock(100, 0);
        for (const char* d : {"dev/mtdblock4/arvel", "dev/mtdblock4/etc", "mnt/nand", "mnt/usb"}) {
            MakeDirs(root / d);
        }
        // The event container is set before WidgetMain is constructed; the destructor clears it
        // only after main is deleted.
        gui::WidgetManager::Instance().container = &events;
        testing::internal::CaptureStdout();
        main = new WidgetMain(&info, 800, 480);
        gui::WidgetManager::Instance().SetMainWidget(main);
        testing::internal::GetCapturedStdout();
    }
    ~WidgetMainTest() override {
        // focus and mainWidget are cleared before the delete so the manager keeps no pointer to
        // the freed widget.
        gui::WidgetManager::Instance().focus = nullptr;
        gui::WidgetManager::Instance().mainWidget = nullptr;
        delete main;
        gui::WidgetManager::Instance().container = nullptr;
    }

    // Milliseconds become nanoseconds: SetClock(103, 500) is 103.5 s, 3500 ms after the fixture's
    // 100 s.
    void SetClock(long seconds, long ms) { host.Clock().Set({seconds, ms * 1000000}); }
    std::string Step() {
        testing::internal::CaptureStdout();
        main->Step();
        return testing::internal::GetCapturedStdout();
    }
    std::string Deliver(const Event& e, bool* handled = nullptr) {
        testing::internal::CaptureStdout();
        const bool h = main->OnEvent(e);
        if (handled != nullptr)
            *handled = h;
        return testing::internal::GetCapturedStdout();
    }
    // Mounts or unmounts entry `index` as an earlier state would have, its lines unseen.
    void Quietly(int index, bool mount) {
        testing::internal::CaptureStdout();
        if (mount) {
            main->mounts[static_cast<size_t>(index)]->Mount();
        } else {
            main->mounts[static_cast<size_t>(index)]->Unmount();
        }
        testing::internal::GetCapturedStdout();
    }
    // The stick's "b1.zup" chosen in the file list and verified: what the passes printed, up to
    // the installation's start or a message.
    std::string ChooseAndVerify(bool nandMounted) {
        // With nandMounted false the NAND is unmounted, which prints nothing if it was never
        // mounted.
        Quietly(kMountNand, nandMounted);
        Quietly(kMountUsb, true);
        // The state machine is put straight into the file list with a single entry, so the event's
        // index 0 picks "b1.zup".
        main->m_eState = WidgetMain::sFileSelect;
        main->updateFiles = {"b1.zup"};
        Deliver(Event(evFileSelected, 0));
        std::string out;
        // At most ten passes; a verification that neither starts the installation nor shows a
        // message returns with whatever was printed.
        for (int i = 0; i < 10 && main->m_eState != WidgetMain::sInstallStart &&
                        main->m_eState != WidgetMain::sMessage;
             ++i) {
            out += Step();
        }
        return out;
    }

    // The dialog shown, as "Title: line / line".
    std::string Shown() const {
        if (main->dialog == nullptr)
            return "(none)";
        std::string text = main->dialog->title + ":";
        const char* separator = " ";
        for (const gui::Widget* w : main->dialog->children) {
            // Only WidgetStatic children count: the first follows the colon after a space and the
            // rest are joined by " / ", as in "Warning: Update file signature / ERROR.".
            if (const auto* label = dynamic_cast<const gui::WidgetStatic*>(w)) {
                text += separator + label->text;
                separator = " / ";
            }
        }
        return text;
    }
    // The rows of the "Boot options" menu shown.
    std::vector<std::string> MenuRows() const {
        std::vector<std::string> rows;
        // Empty when the dialog shown is not the boot options menu.
        if (const auto* menu = dynamic_cast<const tovrask::DialogUpgrade*>(main->dialog)) {
            for (const gui::AbstractMenuItem* item : menu->choiceMenu->items) {
                rows.push_back(static_cast<const gui::MenuItem*>(item)->label);
            }
        }
        return rows;
    }
    // A service command in the device's sbin that only exits with status.
    void Command(const std::string& name, int status) {
        // The script only exits with the given status, so a test chooses the result the state
        // machine sees from that command.
        MakeDirs(root / "sbin");
        WriteFile(root / ("sbin/" + name), "#!/bin/sh\nexit " + std::to_string(status) + "\n");
        ::chmod((root / ("sbin/" + name)).c_str(), 0755);
    }

    // root must stay declared before host, whose initialiser uses root.Path().
    TempDir root;
    platform::HostSystem host;
    EventContainer events;
    PlatformInfo info;
    WidgetMain* main;
};

TEST_F(WidgetMainTest, ALoadTooQuickToMeasureShowsNoSpeed) {
    WriteFile(root / "dev/mtdblock4/etc/skip-update", "1");
    WriteFile(root / "dev/mtdblock4/arvel/arvel", std::string(1000, 'a'));
    // 1000 bytes is reported as 0 MB.
    EXPECT_NE(Step().find("Init: App file found, size is 0 MB.\n"), std::string::npos);
    EXPECT_EQ(main->m_eState, WidgetMain::sLoadApp);
    // With the clock unchanged the load takes 0 ms, and the speed is shown as 0 rather than
    // divided by zero.
    EXPECT_EQ(Step(),
              "Load complete in 0ms, avarage speed 0 kB/s. 1000\n");  // the clock stood still
    EXPECT_EQ(main->m_eState, WidgetMain::sExit);

    // With time passing, bytes per millisecond.
    main->m_eState = WidgetMain::sInit;
    // The load starts again at 100.000 s; moving the clock to 100.004 s gives 1000 bytes / 4 ms =
    // 250, printed as kB/s.
    Step();
    SetClock(100, 4);
    EXPECT_EQ(Step(), "Load complete in 4ms, avarage speed 250 kB/s. 1000\n");
}

TEST_F(WidgetMainTest, MessagesStayForMoreThanThreeAndAHalfSeconds) {
    main->m_eState = WidgetMain::sPasswordInvalid;
    // The message is put up at 100.000 s, so 103.500 s is exactly 3500 ms later and 103.501 s is
    // the first time past it.
    Step();
    EXPECT_EQ(main->m_eState, WidgetMain::sMessage);
    ASSERT_NE(main->dialog, nullptr);
    SetClock(103, 500);
    Step();
    EXPECT_EQ(main->m_eState, WidgetMain::sMessage) << "3500 ms is not more than 3500";
    SetClock(103, 501);
    Step();
    // Once the message ends the state machine goes back to sInit and the dialog is removed.
    EXPECT_EQ(main->m_eState, WidgetMain::sInit);
    EXPECT_EQ(main->dialog, nullptr);
}

TEST_F(WidgetMainTest, AFileIndexOutsideTheListIsIgnored) {
    main->m_eState = WidgetMain::sFileSelect;
    main->updateFiles = {"a1.zup", "b1.zup"};
    // -1 is below the list, 2 is one past its end, and 1 << 40 truncated to 32 bits would be 0, a
    // valid index, so it checks that the whole 64-bit value is tested.
    for (int64_t index : {-1LL, 2LL, 1LL << 40}) {
        bool handled = true;
        Deliver(Event(evFileSelected, index), &handled);
        EXPECT_FALSE(handled);
        EXPECT_EQ(main->m_eState, WidgetMain::sFileSelect) << index;
    }
    // Index 1 in range selects the second name and starts the verification.
    Deliver(Event(evFileSelected, 1));
    EXPECT_EQ(main->m_eState, WidgetMain::sVerifyStart);
    EXPECT_EQ(main->bundlePathText, "b1.zup");
}

// A CA file on the NAND, whatever it holds, makes the reader ask for a signature; the warning
// then tells a refused signature from a damaged bundle.
TEST_F(WidgetMainTest, ARefusedSignatureHasItsOwnWarning) {
    MakeDirs(root / "dev/sda1");
    BundleWriter writer;
    // An empty bundle with no signature; without a CA file on the NAND it verifies and the
    // installation starts.
    ASSERT_TRUE(writer.Open("/dev/sda1/b1.zup"));
    ASSERT_TRUE(writer.Finish(bundle::Head::Make(1, 100)));
    std::string out = ChooseAndVerify(true);
    EXPECT_EQ(main->m_eState, WidgetMain::sInstallStart) << out;
    EXPECT_EQ(out.find("Signature"), std::string::npos);

    // An empty CA file is enough: once it exists, the unsigned bundle is refused.
    WriteFile(root / "dev/mtdblock4/etc/zup-ca.pem", "");
    out = ChooseAndVerify(true);
    EXPECT_EQ(main->m_eState, WidgetMain::sMessage);
    EXPECT_EQ(Shown(), "Warning: Update file signature / ERROR.");
    EXPECT_NE(out.find("Signature error: no usable CA.\nInvalid signature of the bundle file.\n"
                       "Verify error -51.\n"),
              std::string::npos)
        << out;
    // After the refusal the stick is unmounted before the NAND, and these two lines are the last
    // output.
    EXPECT_TRUE(EndsWith(out, "Unmounting /mnt/usb/ ... Ok.\nUnmounting /mnt/nand/ ... Ok.\n"))
        << out;
}

TEST_F(WidgetMainTest, ACaOnANandUnseenAtVerificationStillRefusesTheBundle) {
    // The NAND did not mount at start-up, so the bundle was verified without its CA; the
    // installation mounts it, finds the CA, says so and writes nothing.
    MakeDirs(root / "dev/sda1");
    BundleWriter writer;
    ASSERT_TRUE(writer.Open("/dev/sda1/b1.zup"));
    // A single unsigned file entry, so writing anything would change the NAND.
    ASSERT_TRUE(writer.AddFile(
        [] {
            bundle::EntryHead head;
            head.SetPath("arvel/arvel");
            head.type = bundle::kTypeFile;
            head.mode = 0100755;
            return head;
        }(),
        "unsigned application", false));
    ASSERT_TRUE(writer.Finish(bundle::Head::Make(1, 100)));
    // The CA is on the NAND device but out of sight, because ChooseAndVerify(false) leaves
    // /mnt/nand unmounted.
    WriteFile(root / "dev/mtdblock4/etc/zup-ca.pem", "");
    MakeDirs(root / "dev/mmcblk0p1");
    // The boot partition and the NAND's boot folder exist, so the CA is the only reason left for
    // the installation to stop.
    MakeDirs(root / "dev/mtdblock4/boot");
    std::string out = ChooseAndVerify(false);
    ASSERT_EQ(main->m_eState, WidgetMain::sInstallStart) << out;
    EXPECT_EQ(out.find("Signature"), std::string::npos) << out;
    // This pass mounts the NAND, finds the CA and refuses the bundle before the boot partition is
    // mounted.
    out += Step();
    EXPECT_EQ(main->m_eState, WidgetMain::sMessage) << out;
    EXPECT_EQ(Shown(), "Warning: Update file signature / ERROR.") << out;
    EXPECT_NE(out.find("Mounted /mnt/nand/\nSignature error: CA found after verification.\n"
                       "Verify error -51.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Mounted /mnt/nand/boot/"), std::string::npos) << "nothing begun: " << out;
    // No application file: nothing was extracted.
    EXPECT_FALSE(Exists(root / "dev/mtdblock4/arvel/arvel"));
}

TEST_F(WidgetMainTest, StartNormallyWithoutANandStaysInTheMenu) {
    main->m_eState = WidgetMain::sBootMenu;
    main->appPresent = true;
    ::rename((root / "dev/mtdblock4").c_str(), (root / "dev/gone").c_str());
    bool handled = false;
    // Even though the mount fails, the event counts as handled and the menu stays.
    EXPECT_EQ(Deliver(Event(evMenuStart), &handled), "Mount /mnt/nand/ failed.\n");
    EXPECT_TRUE(handled);
    EXPECT_EQ(main->m_eState, WidgetMain::sBootMenu);

    // Without an application the event is not handled and nothing is tried.
    main->appPresent = false;  // nothing to start: the event goes on
    EXPECT_EQ(Deliver(Event(evMenuStart), &handled), "");
    EXPECT_FALSE(handled);
}

TEST_F(WidgetMainTest, KeysOutsideTheDialogs) {
    main->m_eState = WidgetMain::sResetPassword;
    bool handled = false;
    // In the reset-password state Enter is answered by a printed "Enter" and counts as handled.
    EXPECT_EQ(Deliver(Event(evEnter), &handled), "Enter\n");
    EXPECT_TRUE(handled);
    Deliver(Event(evCancel), &handled);
    EXPECT_TRUE(handled) << "ESC is swallowed";
    Deliver(Event(evKeyF1), &handled);
    EXPECT_TRUE(main->menuRequested);
    // A code with anything in its upper half matches none.
    Deliver(Event(evPassword, int64_t(1) << 32 | 0x7C3E9));
    EXPECT_EQ(main->m_eState, WidgetMain::sPasswordInvalid);
}

TEST_F(WidgetMainTest, WithoutNandOrFirmwareTheMenuCannotStart) {
    struct Case {
        const char* name;
        bool nand, marker, application;
        std::string line;  // how the first pass ends
        bool start;        // "Start Normally" is offered
    };
    const Case cases[] = {
        {"no NAND", false, true, true, "Mount /mnt/nand/ failed.\nInit: Could not mount NAND.\n",
         false},
        {"marker without application", true, true, false, "Init: Firmware not found.\n", false},
        {"application without marker", true, false, true, "Init: Skip file not found.\n", true},
    };
    for (const Case& c : cases) {
        // Each case starts with the NAND device folder removed, then rebuilt as the case needs.
        std::filesystem::remove_all(root / "dev/mtdblock4");
        if (c.nand) {
            MakeDirs(root / "dev/mtdblock4/etc");
            MakeDirs(root / "dev/mtdblock4/arvel");
        }
        if (c.marker)
            WriteFile(root / "dev/mtdblock4/etc/skip-update", "1");
        if (c.application)
            WriteFile(root / "dev/mtdblock4/arvel/arvel", "app");
        main->m_eState = WidgetMain::sInit;
        // appPresent is set to the opposite of the expected value, so the check below shows that
        // the pass itself sets it.
        main->appPresent = !c.start;  // left from an earlier pass
        const std::string out = Step();
        EXPECT_TRUE(EndsWith(out, c.line)) << c.name << ":\n" << out;
        // All three cases lead to the boot menu.
        EXPECT_EQ(main->m_eState, WidgetMain::sUpgrade) << c.name;
        EXPECT_EQ(main->appPresent, c.start) << c.name;
        Step();
        EXPECT_EQ(main->m_eState, WidgetMain::sBootMenu) << c.name;
        std::vector<std::string> rows = {"Update", "System Reset"};
        if (c.start)
            rows.insert(rows.begin(), "Start Normally");
        EXPECT_EQ(MenuRows(), rows) << c.name;
        // The application file and the NAND mount from this pass are closed and unmounted so the
        // next case starts clean.
        main->appFile.Close();
        Quietly(kMountNand, false);
    }
}

TEST_F(WidgetMainTest, TheInstallingDialogShowsTheContentVersion) {
    struct Case {
        std::string file;
        uint16_t version;
        std::string installing;  // what the dialog says: at most 24 characters
    };
    const Case cases[] = {
        {"ab.zup", 105, "ab.zup v1.5"},  // hundredths without a leading zero
        {"ab.zup", 150, "ab.zup v1.50"},
        {"update_zup", 7, "update_zup v0.7"},
        {"update_zup", 65535, "update_zup v655.35"},  // unsigned 16 bits
        {"firmware_2015_01.zup", 1234, "firmware_2015_01.zup v12"},
        {"a_release_candidate_42.zup", 100, "a_release_candidate_42.z"},
    };
    MakeDirs(root / "dev/sda1");
    MakeDirs(root / "dev/mmcblk0p1");  // an installation begins only with its boot partition
    Quietly(kMountNand, true);
    Quietly(kMountUsb, true);
    for (const Case& c : cases) {
        BundleWriter writer;
        // The bundle is written through the mounted stick, so it lands in dev/sda1.
        ASSERT_TRUE(writer.Open("/mnt/usb/" + c.file));
        bundle::EntryHead entry;
        entry.type = bundle::kTypeFile;
        entry.mode = 0100644;
        entry.SetPath("etc/version-note");
        ASSERT_TRUE(writer.AddFile(entry, "note", false));
        ASSERT_TRUE(writer.Finish(bundle::Head::Make(1, c.version)));

        main->m_eState = WidgetMain::sFileSelect;
        // "other.zup" sits at index 0, so index 1 picks the case's file.
        main->updateFiles = {"other.zup", c.file};
        Deliver(Event(evFileSelected, 1));
        Step();
        // The verifying dialog is not cut to 24 characters.
        EXPECT_EQ(Shown(), "Verifying: " + c.file) << "the whole name, however long";
        // Verification may take several passes; at most 100 are allowed.
        for (int i = 0; i < 100 && main->m_eState == WidgetMain::sVerify; ++i)
            Step();
        ASSERT_EQ(main->m_eState, WidgetMain::sInstallStart) << c.file;
        Step();
        EXPECT_EQ(Shown(), "Installing: " + c.installing) << c.version;
        EXPECT_EQ(main->m_eState, WidgetMain::sInstall);
    }
}

TEST_F(WidgetMainTest, TheInstalledVersionIsTheVersionFilesFirstLine) {
    // In this order: a version file that is empty or missing leaves the text before.
    struct Case {
        const char* contents;  // null: no file
        std::string shown;
    };
    const Case cases[] = {
        {"1.05\n2.00\n", "1.05\n"},  // the line end stays in the text
        {"", "1.05\n"},
        {nullptr, "1.05\n"},
        {"2.0", "2.0"},
        {"0123456789012345678901234567890123456789\n", "0123456789012345678901234567890"},
    };
    for (const Case& c : cases) {
        if (c.contents != nullptr) {
            WriteFile(root / "dev/mtdblock4/etc/zup_version", c.contents);
        } else {
            std::remove((root / "dev/mtdblock4/etc/zup_version").c_str());
        }
        main->m_eState = WidgetMain::sUpgrade;
        Step();
        EXPECT_EQ(main->installedVersion, c.shown)
            << (c.contents != nullptr ? c.contents : "(no file)");
        // The pass opens the application file, which is closed before the next case.
        main->appFile.Close();
    }
}

TEST_F(WidgetMainTest, UpdateFilesAreNamesLongerThanFiveEndingInZup) {
    struct Case {
        const char* name;
        bool listed;
    };
    const Case cases[] = {
        {"update_zup", true}, {"ab.zup", true}, {"abczup", true},   {"a.zup", false},
        {"abzup", false},     {"x.ZUP", false}, {"ab.zupx", false}, {"notes.txt", false},
    };
    MakeDirs(root / "dev/sda1");
    std::vector<std::string> listed;
    for (const Case& c : cases) {
        WriteFile(root / ("dev/sda1/" + std::string(c.name)), "x");
        if (c.listed)
            listed.push_back(c.name);
    }
    main->m_eState = WidgetMain::sWaitMedia;
    Step();
    EXPECT_EQ(main->m_eState, WidgetMain::sFileSelect);
    std::vector<std::string> found = main->updateFiles;
    // Both lists are sorted because the listing order is not part of the check.
    std::sort(found.begin(), found.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(found, listed);
}

TEST_F(WidgetMainTest, AMediumThatCannotBeListedHasNoUpdateFiles) {
    // The stick was mounted on an earlier visit and has gone since.
    MakeDirs(root / "dev/sda1");
    WriteFile(root / "dev/sda1/ab.zup", "x");
    Quietly(kMountUsb, true);
    // The stick's device folder goes away while its entry is still mounted, so listing it fails.
    std::filesystem::rename(root / "dev/sda1", root / "dev/pulled");
    main->m_eState = WidgetMain::sWaitMedia;
    // A list left from an earlier visit must be cleared by the failed listing.
    main->updateFiles = {"ab.zup"};
    const std::string out = Step();
    // Only the first printed line is compared; the unmount that follows is checked by its prefix
    // alone.
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "Error opening dir.\n") << out;
    EXPECT_NE(out.find("Unmounting /mnt/usb/ ... "), std::string::npos) << out;
    EXPECT_TRUE(main->updateFiles.empty());
    EXPECT_EQ(main->m_eState, WidgetMain::sMessage);
    EXPECT_EQ(Shown(), "Warning: No valid update files / were found on external media.");
}

TEST_F(WidgetMainTest, TheMediumIsAwaitedForFiveSeconds) {
    struct Case {
        int32_t ms;  // after the prompt
        bool stick;
        int32_t state;
        const char* shown;
    };
    const Case cases[] = {
        {5000, false, WidgetMain::sWaitMedia, "Info: Waiting for external / media device..."},
        {5001, false, WidgetMain::sMessage, "Warning: External media device is / not detected."},
        {5001, true, WidgetMain::sFileSelect, "Select:"},
    };
    for (const Case& c : cases) {
        if (c.stick) {
            MakeDirs(root / "dev/sda1");
            WriteFile(root / "dev/sda1/ab.zup", "x");
        }
        // Long after the start: the wait counts from the prompt.
        SetClock(200, 0);
        main->m_eState = WidgetMain::sMediaPrompt;
        Step();
        // 5001 ms becomes 205 s and 1 ms; 5000 ms, still within the wait, keeps the prompt.
        SetClock(200 + c.ms / 1000, c.ms % 1000);
        const std::string out = Step();
        EXPECT_EQ(main->m_eState, c.state) << c.ms;
        EXPECT_EQ(Shown(), c.shown) << c.ms;
        if (!c.stick) {
            EXPECT_EQ(out.substr(0, out.find('\n') + 1), "Mount /mnt/usb/ failed.\n") << c.ms;
        }
        // The stick is unmounted so that the next case mounts it again.
        Quietly(kMountUsb, false);
    }
}

TEST_F(WidgetMainTest, AMissingBootFolderIsMadeOnTheNand) {
    MakeDirs(root / "dev/mmcblk0p1");
    Quietly(kMountNand, true);
    // With umask 022 the folder's 0750 mode comes through unchanged; the old mask is restored
    // after the loop.
    const mode_t mask = ::umask(022);
    // The second pass finds the folder made by the first one and prints no creation line.
    for (bool missing : {true, false}) {
        main->m_eState = WidgetMain::sInstallStart;
        const std::string out = Step();
        const std::string made = missing ? "Mount folder does not exist, creating.\n" : "";
        EXPECT_TRUE(EndsWith(out, made + "Mounted /mnt/nand/boot/\n")) << out;
        EXPECT_EQ(out.find("Mount folder"), missing ? out.find(made) : std::string::npos) << out;
        struct stat info {};
        ASSERT_EQ(::stat((root / "dev/mtdblock4/boot").c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0750u);
        // The folder is made in the NAND's device folder, not under its mount point.
        EXPECT_FALSE(Exists(root / "mnt/nand/boot")) << "on the NAND, not under its mount point";
        // The boot partition is unmounted so the next pass mounts it again.
        Quietly(kMountBoot, false);
    }
    ::umask(mask);
}

TEST_F(WidgetMainTest, TheFormatResultIsShownAfterTheErase) {
    struct Case {
        int status;
        const char* shown;
    };
    for (const Case& c : {Case{0, "Info: Format success."}, Case{1, "Warning: Format FAILED."}}) {
        // The fake erase command's exit status decides the message.
        Command("flash_eraseall", c.status);
        SetClock(200, 0);
        main->appPresent = true;
        main->m_eState = WidgetMain::sFormatStart;
        Step();
        EXPECT_EQ(Shown(), "Info: Formating, please wait...");
        SetClock(200, 100);
        // 100 ms after the start nothing has run yet; the erase runs only on the pass at 101 ms.
        EXPECT_EQ(Step(), "") << "the erase waits until the message is on the screen";
        EXPECT_EQ(main->m_eState, WidgetMain::sFormat);
        SetClock(200, 101);
        const std::string out = Step();
        EXPECT_EQ(out.substr(0, out.find('\n') + 1),
                  "Filesystem format: flash_eraseall /dev/mtd4\n");
        EXPECT_EQ(main->m_eState, WidgetMain::sMessage);
        EXPECT_EQ(Shown(), c.shown) << c.status;
        // appPresent is cleared whether the erase succeeded or failed.
        EXPECT_FALSE(main->appPresent);
    }
}

TEST_F(WidgetMainTest, TheCleanupCodeReportsTheRemoval) {
    struct Case {
        bool maps;
        int status;
        std::string out;  // what the code prints first
        int32_t state;
        const char* shown;  // null: the password dialog stays
    };
    const Case cases[] = {
        {true, 0, "Mounted /mnt/maps/\nDeleting mass storage: rm -rf /mnt/maps//*\n",
         WidgetMain::sMessage, "Info: Cleanup completed."},
        {true, 1, "Mounted /mnt/maps/\nDeleting mass storage: rm -rf /mnt/maps//*\n",
         WidgetMain::sMessage, "Warning: Cleanup FAILED."},
        {false, 0, "Mount /mnt/maps/ failed.\n", WidgetMain::sResetPassword, nullptr},
    };
    MakeDirs(root / "mnt/maps");
    for (const Case& c : cases) {
        // The maps partition is removed for each case and made again only where the case has maps.
        std::filesystem::remove_all(root / "dev/mmcblk0p2");
        if (c.maps) {
            MakeDirs(root / "dev/mmcblk0p2");
            WriteFile(root / "dev/mmcblk0p2/map1.dat", "m");
        }
        // The fake rm's exit status decides between the two cleanup messages.
        Command("rm", c.status);
        main->m_eState = WidgetMain::sResetPrompt;
        Step();
        const tovrask::Dialog* password = main->dialog;
        bool handled = false;
        // The cleanup code is given directly to the password dialog opened by the reset prompt.
        const std::string out = Deliver(Event(evPassword, access_codes::kCleanup), &handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(out.substr(0, c.out.size()), c.out) << out;
        EXPECT_EQ(main->m_eState, c.state);
        if (c.shown != nullptr) {
            EXPECT_EQ(Shown(), c.shown);
        } else {
            // When the maps partition does not mount, only the failure line is printed and the
            // same password dialog stays open.
            EXPECT_EQ(out, c.out);
            EXPECT_EQ(main->dialog, password);
        }
        // The maps mount is undone so each case mounts again from scratch.
        Quietly(kMountMaps, false);
    }
}
