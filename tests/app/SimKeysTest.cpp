/*
 * Runs the tovrask-sim program as a child process on a temporary root and checks how it takes
 * keys: as raw input_event records in the root's dev/event1, or as a key script given with --keys.
 * Each test reads the exit status, the captured output and the files left in the root. Status 124
 * comes both when the script stops the run and when the timeout ends it; 64 comes when a script is
 * refused before any of the program runs. Sim gives every run but the timeout check the same hang
 * limit.
 */
#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include "app/PanelKeys.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"

using testsupport::ProcessResult;
using testsupport::RunProgram;
using testsupport::TempDir;

namespace {

// Builds the arguments in a fixed order: root and hang limit first, then --keys only when keys is
// non-empty (an empty string passes no script at all), then the extra arguments as given.
ProcessResult Sim(const TempDir& root, const std::string& keys,
                  std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--root", root.Path(), "--timeout-ms",
                                     testsupport::kSimulatorHangMs};
    if (!keys.empty())
        args.insert(args.end(), {"--keys", keys});
    args.insert(args.end(), more.begin(), more.end());
    return RunProgram("tovrask-sim", args);
}

}  // namespace

TEST(SimulatorKeys, KeysFromEvent1ComeInTheDevicesOwnRecordLayout) {
    TempDir root;
    testsupport::MakeDirs(root / "dev");
    std::string records;
    // F1 asks for the menu; without a NAND the menu would come anyway, so the file holds F1
    // for a device that boots normally.
    testsupport::MakeDirs(root / "dev/mtdblock4/arvel");
    testsupport::MakeDirs(root / "dev/mtdblock4/etc");
    testsupport::MakeDirs(root / "mnt/nand");
    // Long enough to load that the key is in before the load ends.
    testsupport::WriteFile(root / "dev/mtdblock4/arvel/arvel", "");
    // 256 << 20 is 268435456 bytes; truncate makes the file that long without writing its
    // contents.
    ASSERT_EQ(::truncate((root / "dev/mtdblock4/arvel/arvel").c_str(), 256 << 20), 0);
    // With the skip-update marker the boot is a normal one, so reaching sUpgrade shows that F1 was
    // read.
    testsupport::WriteFile(root / "dev/mtdblock4/etc/skip-update", "1");
    for (uint16_t code : {KEY_F1}) {
        // Each key becomes a press (value 1) then a release (value 0), stored as the raw bytes of
        // input_event in this platform's own layout.
        for (int value : {1, 0}) {
            input_event e{};
            e.type = EV_KEY;
            e.code = code;
            e.value = value;
            records.append(reinterpret_cast<const char*>(&e), sizeof(e));
        }
    }
    testsupport::WriteFile(root / "dev/event1", records);
    const ProcessResult r = Sim(root, "until:\"m_eState == sUpgrade\" stop");
    EXPECT_EQ(r.status, 124);
    EXPECT_NE(r.err.find("tovrask-sim: stopped by the key script"), std::string::npos) << r.err;
    // No script is given, so there is no event2 and the program says so; the keys come only from
    // event1.
    EXPECT_NE(r.out.find("input event2 is not a valid device.\n"), std::string::npos);
    EXPECT_NE(r.out.find("Load complete in"), std::string::npos);
    EXPECT_NE(r.out.find("m_eState == sUpgrade\n"), std::string::npos) << r.out;
    EXPECT_TRUE(testsupport::Exists(root / "dev/event1")) << "not the simulator's to remove";
}

TEST(SimulatorKeys, EveryPanelKeysNameIsAKeyScriptWord) {
    TempDir root;
    std::string keys;
    // Every name is joined into one script; a name the parser did not know would give 64 instead
    // of 124.
    for (const PanelKey& k : kPanelKeys)
        keys += std::string(k.name) + " ";
    const ProcessResult r = Sim(root, keys + "stop");
    EXPECT_EQ(r.status, 124) << r.err;
    EXPECT_NE(r.err.find("tovrask-sim: stopped by the key script"), std::string::npos) << r.err;
}

TEST(SimulatorKeys, TimeoutAndBadScripts) {
    TempDir root;
    const ProcessResult idle = RunProgram(
        "tovrask-sim",
        {"--root", root.Path(), "--timeout-ms", "300", "--screenshot", root / "idle.png"});
    EXPECT_EQ(idle.status, 124);
    EXPECT_NE(idle.err.find("tovrask-sim: timed out after 300 ms"), std::string::npos);
    EXPECT_TRUE(testsupport::Exists(root / "idle.png"));
    EXPECT_FALSE(testsupport::Exists(root / "dev"));

    // Each script holds a word or argument the parser refuses, so the run ends with 64 and prints
    // nothing.
    for (const char* script : {"ESC SPACE", "wait:soon", "until:\"open", "until:", "stop:now"}) {
        const ProcessResult bad = Sim(root, script);
        EXPECT_EQ(bad.status, 64) << script;
        EXPECT_EQ(bad.out, "") << "nothing of the program runs";
    }

    // A root with its own key device takes a script without key names only.
    testsupport::MakeDirs(root / "dev");
    testsupport::WriteFile(root / "dev/event2", "");
    const ProcessResult keys = Sim(root, "until:Tovrask ENTER");
    EXPECT_EQ(keys.status, 64);
    EXPECT_NE(keys.err.find("key names"), std::string::npos) << keys.err;
}

TEST(SimulatorKeys, StopEndsTheRunWhereTheScriptSays) {
    // Without a NAND the menu comes and waits; the script stops it there, keys not yet given
    // are never pressed, and the picture is the menu's.
    TempDir root;
    const ProcessResult r = Sim(root, "until:\"m_eState == sUpgrade\" wait:200 stop ENTER",
                                {"--screenshot", root / "menu.png"});
    EXPECT_EQ(r.status, 124);
    EXPECT_NE(r.err.find("tovrask-sim: stopped by the key script\n"), std::string::npos) << r.err;
    // ENTER comes after stop in the script, so the stick is never mounted.
    EXPECT_EQ(r.out.find("Mount /mnt/usb/"), std::string::npos) << "ENTER came after the stop";
    EXPECT_TRUE(testsupport::Exists(root / "menu.png"));
    EXPECT_FALSE(testsupport::Exists(root / "dev")) << "the key device is removed";
}
