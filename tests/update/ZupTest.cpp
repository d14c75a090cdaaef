// zup end to end: the program of this build (through the emulator in a cross build) on trees
// and bundles made by the test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"
#include "tests/update/BundleFixture.h"
#include "tests/update/SigningFixture.h"

using testsupport::Exists;
using testsupport::MakeDirs;
using testsupport::ProcessResult;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Runs this build's zup with the given arguments and collects its status and output.
ProcessResult Zup(const std::vector<std::string>& args) {
    return RunProgram("zup", args);
}

// Writes a file, making its parent folders first. The mode is set with chmod after writing so the
// umask cannot change it. A failed ASSERT here returns only from Put; the test still fails, but
// the caller's next line runs.
void Put(const std::string& path, const std::string& contents, mode_t mode) {
    const size_t slash = path.rfind('/');
    MakeDirs(path.substr(0, slash));
    ASSERT_TRUE(WriteFile(path, contents)) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Makes a symlink at path holding target as written, whether relative or absolute.
void Symlink(const std::string& target, const std::string& path) {
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

// Pseudo-random bytes from a linear congruential step, keeping the top byte of each 32-bit state,
// so the same n always gives the same bytes. The list below expects such blobs stored with "none",
// not "lzo".
std::string Noise(size_t n) {
    std::string bytes;
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        bytes += static_cast<char>(x >> 24);
    }
    return bytes;
}

TEST(ZupTest, ExtractGivesBackTheTreeThatWasBundled) {
    TempDir dir;
    const std::string tree = dir / "tree";
    Put(tree + "/etc/hostname", "arvel\n", 0644);
    Put(tree + "/etc/shadow", "root:*:0:0\n", 0600);
    Put(tree + "/etc/odd name \xc3\xbc", "odd\n", 0644);
    std::string script;
    // Each "echo line N\n" is 12 bytes, so 400 lines give 4800, as checked below. This repeated
    // text is what lzo compresses.
    for (int i = 0; i < 400; ++i)
        script += "echo line " + std::to_string(i % 10) + "\n";
    Put(tree + "/bin/tool", script, 0755);
    Put(tree + "/bin/su", "setuid\n", 04755);
    Put(tree + "/usr/lib/blob", Noise(30000), 0644);
    Put(tree + "/usr/share/big", Noise(40000), 0640);
    Put(tree + "/var/log/empty", "", 0644);
    MakeDirs(tree + "/var/empty");
    ::chmod((tree + "/var/empty").c_str(), 0700);
    MakeDirs(tree + "/opt/ro");
    ::chmod((tree + "/opt/ro").c_str(), 0555);
    Symlink("tool", tree + "/bin/sh");
    Symlink("/usr/share/zoneinfo/UTC", tree + "/etc/localtime");
    Symlink("usr/lib", tree + "/lib");
    MakeDirs(tree + "/run");
    ASSERT_EQ(::mkfifo((tree + "/run/fifo").c_str(), 0640), 0);
    ::chmod((tree + "/run/fifo").c_str(), 0640);
    // Device nodes can only be made as root; without root the tree has no dev folder at all.
    if (fixture::IsRoot()) {
        MakeDirs(tree + "/dev");
        ASSERT_EQ(::mknod((tree + "/dev/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        ASSERT_EQ(::mknod((tree + "/dev/sda1").c_str(), S_IFBLK | 0660, makedev(8, 1)), 0);
        ASSERT_EQ(::mknod((tree + "/dev/big").c_str(), S_IFCHR | 0600, makedev(300, 70000)), 0);
        ::chmod((tree + "/dev/null").c_str(), 0666);
    }

    // With a threshold of 32768, usr/share/big (40000 bytes) becomes a type 7 large file, while
    // usr/lib/blob (30000 bytes) stays type 0.
    const ProcessResult create =
        Zup({"create", "-o", dir / "tree.zup", "--large-threshold", "32768", tree});
    // 70000 does not fit in a 16-bit minor.
    if (fixture::IsRoot()) {
        // As root, the first create must fail on dev/big and leave no bundle behind. The node is
        // then removed so the second create can succeed.
        EXPECT_EQ(create.status, 1);
        EXPECT_NE(create.err.find("dev/big: device number does not fit in 16 bits"),
                  std::string::npos)
            << create.err;
        EXPECT_FALSE(Exists(dir / "tree.zup"));
        ASSERT_EQ(::unlink((tree + "/dev/big").c_str()), 0);
    }
    const ProcessResult made =
        Zup({"create", "-o", dir / "tree.zup", "--large-threshold", "32768", tree});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");

    const ProcessResult list = Zup({"list", dir / "tree.zup"});
    ASSERT_EQ(list.status, 0) << list.err;
    ASSERT_EQ(script.size(), 4800u);
    // The columns are type code, octal mode, size, compression and path; a symlink adds " ->
    // target".
    EXPECT_NE(list.out.find("  0 100755       4800 lzo  bin/tool\n"), std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("  0 100644      30000 none usr/lib/blob\n"), std::string::npos);
    EXPECT_NE(list.out.find("  7 100640      40000 none usr/share/big\n"), std::string::npos);
    EXPECT_NE(list.out.find("  2 120777          0 none lib -> usr/lib\n"), std::string::npos);
    EXPECT_NE(list.out.find("  6 010640          0 none run/fifo\n"), std::string::npos);

    MakeDirs(dir / "out");
    const ProcessResult extract = Zup({"extract", dir / "tree.zup", dir / "out"});
    ASSERT_EQ(extract.status, 0) << extract.out << extract.err;
    // Extract verifies the whole bundle before it begins writing.
    EXPECT_NE(extract.out.find("Verify success.\nExtract start.\n"), std::string::npos);
    EXPECT_NE(extract.out.find("Bundle extraction is complete.\n"), std::string::npos);
    // Snapshot records the kind, mode and contents of every path, so modes such as 04755, 0555 and
    // 0700 must come back exactly.
    EXPECT_EQ(fixture::Snapshot(dir / "out"), fixture::Snapshot(tree));

    // Extracting again finds everything in place.
    const ProcessResult again = Zup({"extract", dir / "tree.zup", dir / "out"});
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    // A file already in place with the right contents is not written again, so its "Extracting:"
    // line never appears.
    EXPECT_EQ(again.out.find("Extracting: etc/hostname"), std::string::npos) << again.out;
    EXPECT_EQ(fixture::Snapshot(dir / "out"), fixture::Snapshot(tree));
}

// A tree made with cp -al shares its files with the tree it came from: extracting into it
// changes nothing in the other, not even a mode.
TEST(ZupTest, ExtractLeavesFilesHardLinkedFromOutsideAlone) {
    TempDir dir;
    Put(dir / "tree/bin/tool", "tool\n", 0755);
    Put(dir / "tree/etc/conf", "new\n", 0600);
    const ProcessResult made = Zup({"create", "-o", dir / "b.zup", dir / "tree"});
    ASSERT_EQ(made.status, 0) << made.err;
    // Same contents as the bundle but another mode, so only the mode of bin/tool differs; the old
    // files are then hard-linked into out.
    Put(dir / "old/bin/tool", "tool\n", 0644);  // the same contents, another mode
    Put(dir / "old/etc/conf", "old\n", 0644);
    MakeDirs(dir / "out/bin");
    MakeDirs(dir / "out/etc");
    for (const char* name : {"bin/tool", "etc/conf"}) {
        ASSERT_EQ(::link((dir / "old/" + name).c_str(), (dir / "out/" + name).c_str()), 0);
    }
    const ProcessResult extract = Zup({"extract", dir / "b.zup", dir / "out"});
    ASSERT_EQ(extract.status, 0) << extract.out << extract.err;
    // 33261 is 0100755 in decimal, the bundle's mode for bin/tool.
    EXPECT_NE(extract.out.find("Change file mode for bin/tool to 33261\n"), std::string::npos)
        << extract.out;
    const std::map<std::string, std::string> old = {{"bin", "dir 0755"},
                                                    {"bin/tool", "file 0644 tool\n"},
                                                    {"etc", "dir 0755"},
                                                    {"etc/conf", "file 0644 old\n"}};
    // The old tree keeps its 0644 modes and "old\n" while out matches the bundle, so the shared
    // inodes were neither written nor chmodded.
    EXPECT_EQ(fixture::Snapshot(dir / "old"), old);
    EXPECT_EQ(fixture::Snapshot(dir / "out"), fixture::Snapshot(dir / "tree"));

    // A device node kept for its number is shared the same way (making one needs root).
    if (!fixture::IsRoot())
        return;
    MakeDirs(dir / "tree2/dev");
    ASSERT_EQ(::mknod((dir / "tree2/dev/null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ::chmod((dir / "tree2/dev/null").c_str(), 0666);
    ASSERT_EQ(Zup({"create", "-o", dir / "c.zup", dir / "tree2"}).status, 0);
    MakeDirs(dir / "old/dev");
    MakeDirs(dir / "out/dev");
    // The outside node has the same device number 1,3 but mode 0600, and is hard-linked into out.
    ASSERT_EQ(::mknod((dir / "old/dev/null").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    ::chmod((dir / "old/dev/null").c_str(), 0600);
    ASSERT_EQ(::link((dir / "old/dev/null").c_str(), (dir / "out/dev/null").c_str()), 0);
    const ProcessResult node = Zup({"extract", dir / "c.zup", dir / "out"});
    ASSERT_EQ(node.status, 0) << node.out << node.err;
    struct stat info {};
    ASSERT_EQ(::lstat((dir / "old/dev/null").c_str(), &info), 0);
    // The node outside keeps 0600, while out/dev/null has the bundle's 0666 and the same device
    // number.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::lstat((dir / "out/dev/null").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
    EXPECT_EQ(info.st_rdev, makedev(1, 3));
}

TEST(ZupTest, ListShowsOneLinePerEntryInPathOrder) {
    TempDir dir;
    Put(dir / "tree/a/f", "hello", 0644);
    Put(dir / "tree/a-b", "x", 0600);
    ::chmod((dir / "tree/a").c_str(), 0755);
    Symlink("f", dir / "tree/a/l");
    ASSERT_EQ(Zup({"create", "-o", dir / "b.zup", dir / "tree"}).status, 0);
    const ProcessResult list = Zup({"list", dir / "b.zup"});
    EXPECT_EQ(list.status, 0);
    // Bytewise: '-' sorts before '/'.
    EXPECT_EQ(list.out,
              "  5 040755          0 none a\n"
              "  0 100600          1 none a-b\n"
              "  0 100644          5 none a/f\n"
              "  2 120777          0 none a/l -> f\n");

    // Keeps only the first 664 bytes of the bundle, so the entries run past the end and list must
    // fail with "cut short".
    ASSERT_TRUE(WriteFile(dir / "cut.zup", ReadFile(dir / "b.zup").substr(0, 64 + 600)));
    const ProcessResult cut = Zup({"list", dir / "cut.zup"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find("cut short"), std::string::npos) << cut.err;
    // A text file long enough to hold a head is still not a bundle, and list exits 1.
    ASSERT_TRUE(WriteFile(dir / "not.zup",
                          "plain text that is long enough to hold a head, surely!!"
                          "............"));
    EXPECT_EQ(Zup({"list", dir / "not.zup"}).status, 1);
}

TEST(ZupTest, CreateIsDeterministicAndFillsTheHead) {
    TempDir dir;
    Put(dir / "tree/x", "same", 0644);
    Put(dir / "tree/y/z", std::string(5000, 'z'), 0644);
    const std::vector<std::string> args = {
        "create", "-o", "", "--type", "7", "--content-version", "250", dir / "tree"};
    // Both runs use the same tree and arguments and differ only in the output path; their bytes
    // must be identical.
    std::vector<std::string> first = args, second = args;
    first[2] = dir / "1.zup";
    second[2] = dir / "2.zup";
    ASSERT_EQ(Zup(first).status, 0);
    ASSERT_EQ(Zup(second).status, 0);
    const std::string bytes = ReadFile(dir / "1.zup");
    EXPECT_EQ(bytes, ReadFile(dir / "2.zup"));
    const bundle::Head head = bundle::Head::Decode(reinterpret_cast<const uint8_t*>(bytes.data()));
    EXPECT_EQ(head.type, 7);
    EXPECT_EQ(head.contentVersion, 250);
    // Three entries: the file x, the folder y and the file y/z.
    EXPECT_EQ(head.fileCount, 3u);
    const ProcessResult verify = Zup({"verify", dir / "1.zup"});
    EXPECT_EQ(verify.status, 0);
    // The reported filesize is the byte count divided by 1024, rounded down.
    EXPECT_EQ(verify.out, "Bundle file (re)opened, filesize " +
                              std::to_string(bytes.size() / 1024) +
                              " kB\nZUP Verify start - 3 files, bundle type 7.\nVerify success.\n");
    EXPECT_EQ(verify.err, "");

    // Stored as they are on request.
    ASSERT_EQ(Zup({"create", "-o", dir / "none.zup", "--compress", "none", dir / "tree"}).status,
              0);
    EXPECT_EQ(Zup({"list", dir / "none.zup"}).out.find("lzo"), std::string::npos);
    // The 5000 'z' bytes are stored as lzo by default; with --compress none, every entry is stored
    // as is.
    EXPECT_NE(Zup({"list", dir / "1.zup"}).out.find("lzo  y/z"), std::string::npos);
}

TEST(ZupTest, TheBundleIsNeverAnEntryOfItself) {
    TempDir dir;
    Put(dir / "tree/a", "a", 0644);
    // In the second round, the bundle from the first round already lies inside the tree and must
    // still be left out.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Zup({"create", "-o", dir / "tree/self.zup", dir / "tree"}).status, 0);
        const ProcessResult list = Zup({"list", dir / "tree/self.zup"});
        EXPECT_EQ(list.out, "  0 100644          1 none a\n") << "round " << round;
    }
}

TEST(ZupTest, CreateRefusesWhatABundleCannotHold) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir / "out.zup", "old"));
    // The path relative to the tree is 200 + 1 + 39 = 240 bytes, one more than the limit.
    Put(dir / "long/" + std::string(200, 'd') + "/" + std::string(39, 'f'), "x", 0644);
    ProcessResult r = Zup({"create", "-o", dir / "out.zup", dir / "long"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("path longer than 239 bytes"), std::string::npos) << r.err;

    MakeDirs(dir / "sock");
    // Binding a Unix socket leaves a socket file at sock/control for create to meet.
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir / "sock/control";
    // sun_path is a fixed array that must hold the path and its terminating null.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    r = Zup({"create", "-o", dir / "out.zup", dir / "sock"});
    ::close(s);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("control: a socket cannot be stored"), std::string::npos) << r.err;
    // Refused before anything was written.
    EXPECT_EQ(ReadFile(dir / "out.zup"), "old");

    // An empty tree (or one holding only the bundle itself) gives a bundle that could never be
    // extracted.
    MakeDirs(dir / "empty");
    r = Zup({"create", "-o", dir / "out.zup", dir / "empty"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the tree is empty"), std::string::npos) << r.err;
    ASSERT_TRUE(WriteFile(dir / "empty/self.zup", "old"));
    // A tree whose only entry is the output itself counts as empty, and the old output file stays
    // as it was.
    EXPECT_EQ(Zup({"create", "-o", dir / "empty/self.zup", dir / "empty"}).status, 1);
    EXPECT_EQ(ReadFile(dir / "empty/self.zup"), "old");
    EXPECT_EQ(ReadFile(dir / "out.zup"), "old");

    r = Zup({"create", "-o", dir / "out.zup", dir / "missing"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a directory"), std::string::npos);
    // An output folder that does not exist also fails with status 1.
    r = Zup({"create", "-o", dir / "no/such/folder/out.zup", dir / "sock"});
    EXPECT_EQ(r.status, 1);
}

TEST(ZupTest, VerifyAndExtractFailWithTheReadersLines) {
    TempDir dir;
    Put(dir / "tree/a", "contents", 0644);
    ASSERT_EQ(Zup({"create", "-o", dir / "b.zup", dir / "tree"}).status, 0);
    std::string bytes = ReadFile(dir / "b.zup");
    // Flipping one bit of the last byte makes the bundle's MD5 check fail.
    bytes[bytes.size() - 1] ^= 1;
    ASSERT_TRUE(WriteFile(dir / "bad.zup", bytes));

    ProcessResult r = Zup({"verify", dir / "bad.zup"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Invalid MD5 of the bundle file.\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("zup: "), std::string::npos);

    MakeDirs(dir / "out");
    r = Zup({"extract", dir / "bad.zup", dir / "out"});
    EXPECT_EQ(r.status, 1);
    // Extract verifies first, so a bad bundle never reaches "Extract start." and writes nothing.
    EXPECT_EQ(r.out.find("Extract start."), std::string::npos);
    EXPECT_FALSE(Exists(dir / "out/a"));

    r = Zup({"extract", dir / "b.zup", dir / "missing"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a directory"), std::string::npos);

    // A bundle that fails during extraction.
    fixture::UseTargetSystem();
    // An entry path that climbs out of the destination with ".." must fail, and dir/escape must
    // not be created.
    fixture::Bundle(dir / "evil.zup").File("../escape", "x").Finish();
    r = Zup({"extract", dir / "evil.zup", dir / "out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Failed to create destination file.\n"), std::string::npos) << r.out;
    EXPECT_FALSE(Exists(dir / "escape"));
}

TEST(ZupTest, ExtractTakesARelativeDestinationFromTheCurrentFolder) {
    TempDir dir;
    Put(dir / "tree/d/a", "a", 0644);
    ASSERT_EQ(Zup({"create", "-o", dir / "b.zup", dir / "tree"}).status, 0);
    MakeDirs(dir / "out");
    // The emulator prefix is empty in a native build. The shell changes to the temp folder, so
    // "b.zup" and "out" are relative paths.
    const std::string emulator = TOVRASK_TEST_EMULATOR;
    const ProcessResult r =
        testsupport::RunCommand({"sh", "-c",
                                 "cd '" + dir.Path() + "' && exec " + emulator + " '" +
                                     testsupport::ProgramPath("zup") + "' extract b.zup out"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The progress line shows the destination resolved against the current folder as a full path.
    EXPECT_NE(r.out.find("Creating path: " + dir / "out/d\n"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(dir / "out/d/a"), "a");
}

// Runs zup with a lower resource limit, which the child inherits; the test program gets its own
// back at once. A file-size limit plays a full disk for an unprivileged process.
ProcessResult ZupLimited(int resource, rlim_t limit, const std::vector<std::string>& args) {
    // Only the soft limit is lowered and the hard limit is kept, so this process can raise its
    // limit back afterwards.
    rlimit own{};
    ::getrlimit(resource, &own);
    const rlimit lower = {limit, own.rlim_max};
    // Ignored signals stay ignored in the child: a write past the limit then fails with EFBIG.
    const sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(resource, &lower);
    // The limit and the SIGXFSZ disposition are both restored whatever zup returned.
    ProcessResult result = Zup(args);
    ::setrlimit(resource, &own);
    ::signal(SIGXFSZ, handler);
    return result;
}

// A full disk often shows only when the C library writes out its buffer, at close.
TEST(ZupTest, AFullDiskFailsTheEntry) {
    const struct {
        const char* name;
        bool large;
        size_t size;
    } cases[] = {
        {"file within the stream buffer", false, 3000},
        {"file beyond the stream buffer", false, 20000},
        {"large file within the stream buffer", true, 3000},
        {"large file beyond the stream buffer", true, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::Sandbox box;
        fixture::Bundle bundle = box.NewBundle();
        if (c.large) {
            bundle.Large("f", std::string(c.size, 'z'));
        } else {
            bundle.File("f", std::string(c.size, 'z'));
        }
        const std::string path = bundle.Finish();
        // The 1000-byte file-size limit is below every case's size (3000 or 20000), so each
        // extraction must hit it.
        const ProcessResult r = ZupLimited(RLIMIT_FSIZE, 1000, {"extract", path, box.Root()});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        const std::string line = "Write failed during extract.\n";
        ASSERT_GE(r.out.size(), line.size()) << r.err;
        // The write failure must be the last line on standard output.
        EXPECT_EQ(r.out.substr(r.out.size() - line.size()), line);
        EXPECT_TRUE(fixture::Snapshot(box.Root()).empty()) << "no part of the file is kept";
    }
}

// A size taken from a bundle may be more than the device can hold: the entry fails with a code
// and the process goes on. An address-space limit plays the small device (where an emulator or
// AddressSanitizer need the address space themselves, the test cannot run).
TEST(ZupTest, AFileTooBigForMemoryFailsWithACode) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs its address space";
#endif
    if (std::string(TOVRASK_TEST_EMULATOR) != "")
        GTEST_SKIP() << "the emulator needs its address space";
    fixture::Sandbox box;
    // The entry claims 256 MiB once decompressed, while its data is 4 bytes plus 1 MiB of zeros,
    // with the 32-bit size stored big-endian in the first 4 bytes.
    const uint32_t size = 256u << 20;
    bundle::EntryHead head = fixture::FileEntry("huge", "");
    head.size = size;
    head.compression = bundle::kLzo1x;
    std::string data(4 + (1u << 20), '\0');
    bundle::StoreBe32(reinterpret_cast<uint8_t*>(&data[0]), size);
    const std::string path = box.NewBundle().Data(head, data).Finish();
    // The address space is capped at 128 MiB, half the claimed size, so a buffer for the whole
    // file cannot be had.
    const ProcessResult r = ZupLimited(RLIMIT_AS, 128u << 20, {"extract", path, box.Root()});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Error during LZO decompression.\n"), std::string::npos) << r.out;
}

TEST(ZupTest, UsageErrorsAndHelp) {
    // Missing or extra arguments, unknown commands or options, a type of 0 or 65536, a content
    // version that is not a number, an unknown compression, and a negative or missing threshold.
    // Each must exit 2 with the usage text and print nothing on standard output.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"frob"},
        {"create"},
        {"create", "tree"},
        {"create", "-o", "x.zup"},
        {"create", "-o", "x.zup", "a", "b"},
        {"create", "-o", "x.zup", "--type", "0", "tree"},
        {"create", "-o", "x.zup", "--type", "65536", "tree"},
        {"create", "-o", "x.zup", "--content-version", "1x", "tree"},
        {"create", "-o", "x.zup", "--compress", "gzip", "tree"},
        {"create", "-o", "x.zup", "--large-threshold", "-1", "tree"},
        {"create", "-o", "x.zup", "--large-threshold"},
        {"create", "-o", "x.zup", "--frob", "tree"},
        {"list"},
        {"list", "--all", "x.zup"},
        {"verify", "a.zup", "b.zup"},
        {"extract", "a.zup"},
    };
    for (const auto& args : wrong) {
        const ProcessResult r = Zup(args);
        std::string line;
        for (const std::string& a : args)
            line += a + " ";
        EXPECT_EQ(r.status, 2) << line;
        EXPECT_NE(r.err.find("usage: zup create"), std::string::npos) << line;
        EXPECT_EQ(r.out, "") << line;
    }
    const ProcessResult help = Zup({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // Help starts with "zup - ", exits 0 and writes nothing on standard error.
    EXPECT_EQ(help.out.rfind("zup - ", 0), 0u);
    for (const char* word : {"create", "list", "verify", "extract", "--large-threshold"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
}

}  // namespace

// zup extract installs a bundle's CA file as the device does: only a usable one, as the last
// write; an unusable one fails with -53 and leaves the old CA.
TEST(ZupTest, ExtractPutsABundlesCaFileInPlaceOnlyWhenItIsUsable) {
    fixture::UseTargetSystem();
    const fixture::Signers& s = fixture::TestSigners();
    struct Case {
        const char* name;
        std::function<void(fixture::Bundle&)> add;
        bool usable;
    };
    // Only a file holding a certificate counts as usable. Plain text or a symlink at
    // etc/zup-ca.pem must leave the old CA in place.
    const Case cases[] = {
        {"a good CA file",
         [&](fixture::Bundle& b) { b.File("etc/zup-ca.pem", s.otherRoot.CertificatePem()); }, true},
        {"no certificate", [](fixture::Bundle& b) { b.File("etc/zup-ca.pem", "no CA\n"); }, false},
        {"a link", [](fixture::Bundle& b) { b.Link("etc/zup-ca.pem", "/etc/ssl/cert.pem"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The destination already holds the root CA; only a usable CA from the bundle may replace
        // it.
        Put(dir / "out/etc/zup-ca.pem", s.root.CertificatePem(), 0644);
        fixture::Bundle bundle(dir / "b.zup");
        bundle.File("etc/skip-update", "1");
        c.add(bundle);
        bundle.Finish();
        const ProcessResult r = Zup({"extract", dir / "b.zup", dir / "out"});
        EXPECT_EQ(r.status, c.usable ? 0 : 1) << r.out << r.err;
        EXPECT_EQ(ReadFile(dir / "out/etc/zup-ca.pem"),
                  c.usable ? s.otherRoot.CertificatePem() : s.root.CertificatePem());
        // No boot reads a workstation's tree: its marker is a file like any other.
        EXPECT_EQ(ReadFile(dir / "out/etc/skip-update"), "1");
        // In no case may a zup-ca.pem.bundle file be left in the tree.
        EXPECT_FALSE(Exists(dir / "out/etc/zup-ca.pem.bundle"));
        if (!c.usable) {
            EXPECT_NE(r.out.find("CA file of the bundle is not usable.\n"), std::string::npos)
                << r.out;
            // An unusable CA fails extract with -53, while the marker file above was still
            // written.
            EXPECT_NE(r.err.find("extract failed (-53)\n"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("Unusable CA file in the bundle.\n"), std::string::npos) << r.err;
        }
    }
}

// The installation's names are found inside DESTDIR as the reader finds them: a link at their
// folder that would lead out of it on the workstation leads into the tree instead.
TEST(ZupTest, TheMarkerAndCaFileStayInsideTheDestinationThroughALink) {
    fixture::UseTargetSystem();
    const fixture::Signers& s = fixture::TestSigners();
    TempDir dir;
    // These files sit where out/etc leads on the workstation, and they must not change.
    Put(dir / "outside/etc/skip-update", "the workstation's", 0644);
    Put(dir / "outside/etc/zup-ca.pem.bundle", s.root.CertificatePem(), 0644);
    const auto outside = fixture::Snapshot(dir / "outside");
    // Inside the tree the link leads to a folder of its own.
    const std::string inside = dir / ("out" + dir / "outside/etc");
    MakeDirs(inside);
    Symlink(dir / "outside/etc", dir / "out/etc");
    fixture::Bundle bundle(dir / "b.zup");
    bundle.File("etc/skip-update", "1").File("etc/zup-ca.pem", s.otherRoot.CertificatePem());
    bundle.Finish();
    const ProcessResult r = Zup({"extract", dir / "b.zup", dir / "out"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Nothing outside changed: the marker and the CA landed in the folder under out, with no
    // .bundle file left.
    EXPECT_EQ(fixture::Snapshot(dir / "outside"), outside);
    EXPECT_EQ(ReadFile(inside + "/skip-update"), "1");
    EXPECT_EQ(ReadFile(inside + "/zup-ca.pem"), s.otherRoot.CertificatePem());
    EXPECT_FALSE(Exists(inside + "/zup-ca.pem.bundle"));
}
