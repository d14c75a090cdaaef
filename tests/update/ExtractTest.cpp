/*
 * Exercises bundle extraction through the fixture. Each test builds a bundle with the Bundle
 * builder and runs it with box.Install. It then checks the returned StepRun (printed output, state
 * sequence and per-step results), the files under the sandbox root and the reader's own queries. A
 * snapshot maps each path under the root to its type, mode and contents or link target, so one
 * comparison covers a whole tree. Small helpers at the top wrap lstat, readlink and utimes for
 * these checks. Tests that drive the reader directly set the bundle path before stepping, and
 * HoldBack is called before Install.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/update/BundleFixture.h"
#include "update/BundleError.h"

using fixture::Bundle;
using fixture::Entry;
using fixture::FileEntry;
using fixture::Sandbox;
using fixture::StepRun;
using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Looks at the path itself, never at a link's target. If lstat fails, the zero-initialized struct
// is returned, so a missing path reads as size 0 and mode 0.
struct stat Lstat(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// readlink gives no terminator, so the string is built from the returned length. A regular file or
// a missing path makes readlink fail, and the result is then an empty string; the link test relies
// on this for the regular file it leaves in place.
std::string LinkTarget(const std::string& path) {
    char target[256];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof(target));
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// Sets both access and modification time to 1000 seconds after the epoch, so a later st_mtime
// other than 1000 shows the file was written again.
void SetOldTime(const std::string& path) {
    const timeval times[2] = {{1000, 0}, {1000, 0}};
    ::utimes(path.c_str(), times);
}

std::string Text(size_t n) {
    std::string text;
    for (size_t i = 0; text.size() < n; ++i)
        text += "line " + std::to_string(i % 97) + " of a log\n";
    text.resize(n);
    return text;
}

// Uses lstat, so for a link this is the length of its target text.
int64_t FileSize(const std::string& path) {
    return Lstat(path).st_size;
}

TEST(ExtractTest, LinesAndStatesOfAnExtraction) {
    Sandbox box;
    const std::string path = box.NewBundle()
                                 .Dir("data/logs")
                                 .File("data/logs/a.txt", "hello", 0100600)
                                 .Link("data/l", "logs/a.txt")
                                 .Finish();
    const StepRun run = box.Install(path);
    const int64_t size = FileSize(path);
    // Integer division truncates the percentage, so the figure printed after the file's Extracting
    // line is rounded down.
    const std::string percent = std::to_string((64 + 512 + 512 + 4) * 100 / size);
    const std::string& r = box.Root();
    // Modes are printed in decimal: 16877 is 040755 and 33152 is 0100600. "[0 kb]" is the 5-byte
    // size divided by 1024 and rounded down.
    EXPECT_EQ(run.out,
              "Extract start.\n"
              "Creating path: " +
                  r +
                  "/data\n"
                  "Creating path: " +
                  r +
                  "/data/logs\n"
                  "Change file mode for data/logs to 16877\n"
                  "Extracting: data/logs/a.txt [0 kb] " +
                  percent +
                  "\n"
                  ".Change file mode for data/logs/a.txt to 33152\n"
                  "Create sym link to logs/a.txt - 0\n"
                  "Bundle extraction is complete.\n");
    // Before the end, the file is put in place: its data onto the medium, the rename, the name
    // onto the medium (one pass each).
    EXPECT_EQ(run.states, (std::vector<int>{4, 11, 12, 13, 4, 6, 7, 8, 9, 12, 13, 4, 11, 12, 13, 13,
                                            13, 13, 101}));
    // The first step reports 0 and the last reports 101. Every result in between is checked to lie
    // from 0 to 100.
    EXPECT_EQ(run.results.front(), 0);
    EXPECT_EQ(run.Last(), 101);
    for (size_t i = 0; i + 1 < run.results.size(); ++i) {
        EXPECT_GE(run.results[i], 0);
        EXPECT_LE(run.results[i], 100);
    }
    const std::map<std::string, std::string> expected = {
        {"data", "dir 0750"},
        {"data/logs", "dir 0755"},
        {"data/logs/a.txt", "file 0600 hello"},
        {"data/l", "link -> logs/a.txt"},
    };
    // "data" was never an entry of its own, yet it appears with 0750 because it was made along the
    // path of data/logs. data/logs keeps its entry's 0755.
    EXPECT_EQ(fixture::Snapshot(r), expected);
    // Only regular files that were written are listed; the directories and the link are not.
    EXPECT_EQ(box.reader.Extracted(), std::vector<std::string>{"data/logs/a.txt"});
}

TEST(ExtractTest, WasExtractedListsWrittenFilesUntilTheNextVerification) {
    Sandbox box;
    const std::string path = box.NewBundle().File("boot/zImage", "kernel").Finish();
    // Before any install, nothing is listed.
    EXPECT_FALSE(box.reader.WasExtracted("boot/zImage"));
    EXPECT_EQ(box.Install(path).Last(), 101);
    EXPECT_TRUE(box.reader.WasExtracted("boot/zImage"));
    // A name matches only in full: a prefix of it or the same name with a leading slash does not
    // match.
    EXPECT_FALSE(box.reader.WasExtracted("boot/zImag"));
    EXPECT_FALSE(box.reader.WasExtracted("/boot/zImage"));
    // A verification pass over the same bundle empties the list, so WasExtracted reflects only the
    // latest extraction.
    box.reader.SetBundlePath(path);
    fixture::Steps(box.reader, &BundleReader::VerifyStep);
    EXPECT_FALSE(box.reader.WasExtracted("boot/zImage"));
}

TEST(ExtractTest, AnEmptyFileTakesOneStepInEachState) {
    Sandbox box;
    // Even an empty file runs through the data, rename and name-sync passes shown in the states.
    const StepRun run = box.Install(box.NewBundle().File("empty", "").Finish());
    // Before the end, three passes put the file in place (data, rename, name onto the medium).
    EXPECT_EQ(run.states, (std::vector<int>{4, 6, 7, 8, 9, 12, 13, 13, 13, 13, 101}));
    EXPECT_TRUE(Exists(box.InRoot("empty")));
    // The file exists with size 0 and still counts as extracted.
    EXPECT_EQ(FileSize(box.InRoot("empty")), 0);
    EXPECT_TRUE(box.reader.WasExtracted("empty"));
}

TEST(ExtractTest, UnchangedFilesAreSkippedAndChangedOnesRewritten) {
    Sandbox box;
    // Large and repetitive text for the LZO entry. It shows that an unchanged file is skipped even
    // when its entry is compressed and must be compared by its unpacked contents.
    const std::string packed = Text(30000);
    // rewritten is true only where the contents differ. etc/longer shares its start with the new
    // contents and differs only in length, yet it still counts as changed.
    const struct {
        const char* path;
        std::string before;
        std::string after;
        bool lzo;
        bool rewritten;
    } files[] = {
        {"etc/same", "same", "same", false, false},
        {"etc/packed", packed, packed, true, false},
        {"etc/changed", "old!", "new!", false, true},
        {"etc/longer", "old", "longer", false, true},
    };
    testsupport::MakeDirs(box.InRoot("etc"));
    Bundle bundle = box.NewBundle();
    for (const auto& f : files) {
        // Each file starts at mode 0600 with mtime 1000, so both a rewrite and a mode correction
        // can be seen afterwards.
        WriteFile(box.InRoot(f.path), f.before);
        ::chmod(box.InRoot(f.path).c_str(), 0600);
        SetOldTime(box.InRoot(f.path));
        // The fourth argument marks the entry as LZO-compressed.
        bundle.File(f.path, f.after, 0100644, f.lzo);
    }
    const StepRun run = box.Install(bundle.Finish());
    ASSERT_EQ(run.Last(), 101) << run.out;
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        EXPECT_EQ(ReadFile(box.InRoot(f.path)), f.after);
        // An mtime still at 1000 proves the file was not written; a rewrite gives a current time.
        EXPECT_EQ(Lstat(box.InRoot(f.path)).st_mtime != 1000, f.rewritten);
        EXPECT_EQ(box.reader.WasExtracted(f.path), f.rewritten);
        // The mode is corrected either way.
        EXPECT_EQ(Lstat(box.InRoot(f.path)).st_mode & 07777, 0644u);
    }
    // The mode fix for an unchanged file is still logged (33188 is 0100644 in decimal), while no
    // Extracting line appears for it.
    EXPECT_NE(run.out.find("Change file mode for etc/same to 33188\n"), std::string::npos);
    EXPECT_EQ(run.out.find("Extracting: etc/same"), std::string::npos);
    EXPECT_EQ(run.out.find("Extracting: etc/packed"), std::string::npos);
    // Entry head, compare, mode, next: the data is jumped over.
    EXPECT_EQ(std::vector<int>(run.states.begin() + 1, run.states.begin() + 5),
              (std::vector<int>{5, 12, 13, 4}));
}

TEST(ExtractTest, LzoAndLargeFiles) {
    Sandbox box;
    const std::string text = Text(50000);
    std::string binary;
    for (int i = 0; i < 20000; ++i)
        binary += static_cast<char>((i * 2654435761u) >> 24);
    const std::string path = box.NewBundle()
                                 .File("usr/share/text", text, 0100644, true)
                                 .Large("big", binary, 0100755)
                                 .Finish();
    // The text went in compressed.
    EXPECT_EQ(ReadFile(path)[64 + 21], '\x01');
    const StepRun run = box.Install(path);
    ASSERT_EQ(run.Last(), 101) << run.out;
    // Both files must come back byte for byte, the compressed one and the one stored as a large
    // file.
    EXPECT_EQ(ReadFile(box.InRoot("usr/share/text")), text);
    EXPECT_EQ(ReadFile(box.InRoot("big")), binary);
    // The large file gets its full mode, including the regular-file type bits.
    EXPECT_EQ(Lstat(box.InRoot("big")).st_mode, 0100755u);
    EXPECT_TRUE(box.reader.WasExtracted("usr/share/text"));
    // A large file written counts as written: a kernel stored so must still be booted.
    EXPECT_TRUE(box.reader.WasExtracted("big"));
    // "19 kb" is 20000 divided by 1024, rounded down.
    const size_t at = run.out.find("Extracting: big [19 kb] ");
    ASSERT_NE(at, std::string::npos);
    // Everything after the large file's Extracting line is compared at once. Its mode change
    // follows directly, with 33261 being 0100755, and then extraction completes, so it is the last
    // entry handled.
    const size_t next = run.out.find('\n', at) + 1;
    EXPECT_EQ(run.out.substr(next),
              "Change file mode for big to 33261\nBundle extraction is complete.\n");
}

namespace {
// The umask can only be read by setting it. The old mask is restored at once so later file
// creation in the test is not affected.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
}  // namespace

TEST(ExtractTest, LinksAreKeptOnlyWithTheWholeSameTarget) {
    Sandbox box;
    const struct {
        const char* path;
        const char* before;  // null: a regular file is there
        const char* target;
        const char* after;
    } links[] = {
        {"same", "t1", "t1", "t1"},
        {"other", "old", "new", "new"},
        {"prefix", "abc", "abcdef", "abcdef"},
        {"longer", "abcdef", "abc", "abc"},
        {"fresh", "", "/etc/passwd", "/etc/passwd"},
        {"file", nullptr, "x", ""},
    };
    Bundle bundle = box.NewBundle();
    for (const auto& l : links) {
        // A null before leaves a regular file at the name. An empty one leaves the name free, as
        // in the "fresh" case.
        if (l.before == nullptr) {
            WriteFile(box.InRoot(l.path), "regular");
        } else if (*l.before != '\0') {
            ASSERT_EQ(::symlink(l.before, box.InRoot(l.path).c_str()), 0);
        }
        bundle.Link(l.path, l.target);
    }
    const StepRun run = box.Install(bundle.Finish());
    ASSERT_EQ(run.Last(), 101) << run.out;
    for (const auto& l : links) {
        SCOPED_TRACE(l.path);
        EXPECT_EQ(LinkTarget(box.InRoot(l.path)), l.after);
        // A link is expected to be made when one should end up there and its old target differs in
        // full. The "prefix" and "longer" cases show that a target sharing only a start with the
        // new one is still replaced.
        const bool made =
            std::string(l.after) != "" && std::string(l.before ? l.before : "") != l.after;
        EXPECT_EQ(run.out.find("Create sym link to " + std::string(l.target) + " - 0\n") !=
                      std::string::npos,
                  made);
    }
    // Something that is not a link is left as it is, and does not take the link's mode.
    EXPECT_EQ(ReadFile(box.InRoot("file")), "regular");
    struct stat info {};
    ASSERT_EQ(::stat(box.InRoot("file").c_str(), &info), 0);
    // The regular file keeps the mode it was created with, 0644 less the umask, rather than taking
    // anything from the link entry.
    EXPECT_EQ(info.st_mode & 0777, 0644u & ~CurrentUmask());
}

TEST(ExtractTest, FifosAreMadeAgainEveryTime) {
    Sandbox box;
    ASSERT_EQ(::mkfifo(box.InRoot("pipe").c_str(), 0600), 0);
    // The second name keeps the old inode alive, so a new FIFO cannot get its number.
    ASSERT_EQ(::link(box.InRoot("pipe").c_str(), box.InRoot("old-pipe").c_str()), 0);
    WriteFile(box.InRoot("was-file"), "x");
    // Covers three cases: an existing FIFO, a regular file standing at the name, and a FIFO whose
    // parent directory does not exist yet.
    const StepRun run = box.Install(box.NewBundle()
                                        .Object(Entry(bundle::kTypeFifo, "pipe", 010640))
                                        .Object(Entry(bundle::kTypeFifo, "was-file", 010600))
                                        .Object(Entry(bundle::kTypeFifo, "dir/new", 010644))
                                        .Finish());
    ASSERT_EQ(run.Last(), 101) << run.out;
    // The FIFO type bits 010000 are part of the compared mode.
    EXPECT_EQ(Lstat(box.InRoot("pipe")).st_mode, 010640u);
    // The pipe was made again: its inode now differs from the one still held by old-pipe.
    EXPECT_NE(Lstat(box.InRoot("pipe")).st_ino, Lstat(box.InRoot("old-pipe")).st_ino);
    EXPECT_EQ(Lstat(box.InRoot("was-file")).st_mode, 010600u);
    EXPECT_EQ(Lstat(box.InRoot("dir/new")).st_mode, 010644u);
}

TEST(ExtractTest, DeviceNodesKeepTheirNumberOrAreMadeAgain) {
    // mknod of device nodes needs root, so the test is skipped otherwise.
    if (!fixture::IsRoot())
        GTEST_SKIP() << "making device nodes needs root";
    Sandbox box;
    // null gets the same numbers the bundle repeats, while tty gets numbers the bundle changes.
    ASSERT_EQ(::mknod(box.InRoot("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mknod(box.InRoot("tty").c_str(), S_IFCHR | 0620, makedev(1, 5)), 0);
    const ino_t nullInode = Lstat(box.InRoot("null")).st_ino;
    // Takes the head from Entry and sets major and minor, which Entry has no arguments for.
    const auto node = [](uint8_t type, const char* path, uint16_t mode, uint16_t major,
                         uint16_t minor) {
        bundle::EntryHead head = Entry(type, path, mode);
        head.major = major;
        head.minor = minor;
        return head;
    };
    // dev/big uses numbers above 255 to check that wider major and minor values come back whole.
    // dev is not in the bundle and gets made along the path.
    const StepRun run =
        box.Install(box.NewBundle()
                        .Object(node(bundle::kTypeCharDevice, "null", 020666, 1, 3))
                        .Object(node(bundle::kTypeCharDevice, "tty", 020620, 4, 1))
                        .Object(node(bundle::kTypeBlockDevice, "dev/loop0", 060660, 7, 0))
                        .Object(node(bundle::kTypeBlockDevice, "dev/big", 060600, 259, 300))
                        .Finish());
    ASSERT_EQ(run.Last(), 101) << run.out;
    // With matching numbers, the node is kept: same inode and no removal line.
    EXPECT_EQ(Lstat(box.InRoot("null")).st_ino, nullInode);
    EXPECT_EQ(run.out.find("Removing special file null."), std::string::npos);
    // tty's numbers differ (1,5 against 4,1), so it is removed and made again.
    EXPECT_NE(run.out.find("Removing special file tty.\n"), std::string::npos);
    const std::map<std::string, std::string> expected = {
        {"null", "char 1,3 0666"},       {"tty", "char 4,1 0620"},          {"dev", "dir 0750"},
        {"dev/loop0", "block 7,0 0660"}, {"dev/big", "block 259,300 0600"},
    };
    EXPECT_EQ(fixture::Snapshot(box.Root()), expected);
}

TEST(ExtractTest, ModeEntriesMakeTheirPathAndSetModes) {
    Sandbox box;
    testsupport::MakeDirs(box.InRoot("var/run"));
    WriteFile(box.InRoot("var/run/pid"), "1");
    // Mode entries on existing paths only change modes. var/run/pid keeps its contents "1" and
    // goes to 0400.
    const StepRun run = box.Install(box.NewBundle()
                                        .Object(Entry(bundle::kTypePath, "var/run", 040700))
                                        .Object(Entry(bundle::kTypePath, "var/run/pid", 0100400))
                                        .Object(Entry(bundle::kTypePath, "new/path/end", 040755))
                                        .Dir("sticky", 041777)
                                        .File("bin/tool", "#!/bin/sh\n", 0100755)
                                        .Finish());
    ASSERT_EQ(run.Last(), 101) << run.out;
    const std::map<std::string, std::string> expected = {
        {"var", "dir 0755"},
        {"var/run", "dir 0700"},
        {"var/run/pid", "file 0400 1"},
        // A mode entry makes the directories before its last name, not the last name itself.
        {"new", "dir 0750"},
        {"new/path", "dir 0750"},
        {"sticky", "dir 1777"},
        {"bin", "dir 0750"},
        {"bin/tool", "file 0755 #!/bin/sh\n"},
    };
    EXPECT_EQ(fixture::Snapshot(box.Root()), expected);
    // 33024 is 0100400 in decimal.
    EXPECT_NE(run.out.find("Change file mode for var/run/pid to 33024\n"), std::string::npos);
}

// Every extraction error a bundle can cause, each leaving the outside untouched.
TEST(ExtractTest, ErrorsABundleCanCause) {
    // The lambdas below capture abc and packed by reference. Both outlive the cases, since they
    // share this scope.
    const std::string abc = "abc";
    // A valid LZO stream of 1000 bytes of text. Later cases reuse it under wrong size prefixes.
    const std::string packed = BundleWriter::LzoData(Text(1000));
    const auto compressed = [](bundle::EntryHead head) {
        head.compression = bundle::kLzo1x;
        return head;
    };
    // Overwrites the first four bytes with size in big-endian order. Every caller passes at least
    // 20 bytes, so the write stays inside the string.
    const auto withPrefix = [](std::string data, uint32_t size) {
        bundle::StoreBe32(reinterpret_cast<uint8_t*>(&data[0]), size);
        return data;
    };
    // absent being null means no path is checked for absence.
    struct Case {
        const char* name;
        std::function<void(Bundle&)> build;
        int code;
        const char* absent;  // a path that must not have been made
    };
    const Case cases[] = {
        {"entry head cut short", [](Bundle& b) { b.Bytes(std::string(100, 'x')); },
         kErrorEntryHeadRead, nullptr},
        {"path without its zero", [](Bundle& b) { b.Dir(std::string(240, 'p')); },
         kErrorEntryHeadRead, nullptr},
        {"link target without its zero", [](Bundle& b) { b.Link("l", std::string(240, 't')); },
         kErrorEntryHeadRead, "l"},
        {"data length beyond the bundle",
         [&](Bundle& b) { b.Data(FileEntry("f", abc), 1000, abc); }, kErrorExtractRead, "f"},
        {"data length of 4 GiB", [&](Bundle& b) { b.Data(FileEntry("f", abc), 0xFFFFFFFF, abc); },
         kErrorExtractRead, "f"},
        {"data length cut short", [&](Bundle& b) { b.Object(FileEntry("f", abc)).Bytes("\x03"); },
         kErrorExtractRead, "f"},
        {"large file beyond the bundle",
         [](Bundle& b) {
             // The large entry declares 20000 bytes, but only the first 100 are in the bundle.
             const std::string big(20000, 'b');
             b.Data(FileEntry("big", big, bundle::kTypeLargeFile), 20000, big.substr(0, 100));
         },
         kErrorExtractRead, "big"},
        {"unchanged file whose data length passes the end",
         [&](Bundle& b) { b.File("same", "same").Data(FileEntry("same", "same"), 99, "same"); },
         kErrorExtractRead, nullptr},
        {"parent is a file", [](Bundle& b) { b.File("f", "x").File("f/g", "y"); }, kErrorCreate,
         "f/g"},
        {"dot-dot in the path", [](Bundle& b) { b.File("a/../b", "x"); }, kErrorCreate, "b"},
        {"file at the root itself", [](Bundle& b) { b.File("", "x"); }, kErrorCreate, nullptr},
        {"FIFO at the root itself",
         [](Bundle& b) { b.Object(Entry(bundle::kTypeFifo, "/", 010644)); }, kErrorCreate, nullptr},
        {"unknown compression",
         [&](Bundle& b) {
             bundle::EntryHead head = FileEntry("f", abc);
             // The case name calls this compression value unknown; the reader must refuse it
             // before writing f.
             head.compression = 2;
             b.Data(head, 3, abc);
         },
         kErrorCompression, "f"},
        {"corrupt LZO stream",
         [&](Bundle& b) {
             // A correct 1000-byte size prefix followed by 0xEE bytes, which is not a valid
             // stream.
             b.Data(compressed(FileEntry("f", Text(1000))),
                    withPrefix(std::string(40, '\xEE'), 1000));
         },
         kErrorLzo, "f"},
        {"size prefix differs from the file size",
         [&](Bundle& b) {
             // The prefix says 1001 while the head and the stream give 1000.
             b.Data(compressed(FileEntry("f", Text(1000))), withPrefix(packed, 1001));
         },
         kErrorSizeMismatch, "f"},
        {"compressed data shorter than its size prefix",
         [&](Bundle& b) { b.Data(compressed(FileEntry("f", "")), std::string(2, '\0')); },
         kErrorSizeMismatch, "f"},
        {"stream gives fewer bytes than the size",
         [&](Bundle& b) {
             // The stream unpacks to 1000 bytes, but both the head and the prefix claim 2000.
             b.Data(compressed(FileEntry("f", Text(2000))), withPrefix(packed, 2000));
         },
         kErrorSizeMismatch, "f"},
        {"size no stream of this length can give",
         [&](Bundle& b) {
             bundle::EntryHead head = compressed(FileEntry("f", abc));
             // A size close to 4 GiB against only 20 bytes of stream: the mismatch must be caught
             // rather than the output being sized from the prefix.
             head.size = 0xFFFFFFF0;
             b.Data(head, withPrefix(packed.substr(0, 20), 0xFFFFFFF0));
         },
         kErrorSizeMismatch, "f"},
        {"digest of the contents differs",
         [&](Bundle& b) {
             bundle::EntryHead head = FileEntry("f", abc);
             // Flipping one bit of the stored digest makes otherwise correct contents fail the
             // check.
             head.digest[0] ^= 1;
             b.Data(head, 3, abc);
         },
         kErrorFileDigest, "f"},
        {"large file marked compressed",
         [](Bundle& b) {
             bundle::EntryHead head = FileEntry("big", "data", bundle::kTypeLargeFile);
             // Large files are taken only uncompressed, so this flag alone is an error.
             head.compression = bundle::kLzo1x;
             b.Data(head, 4, "data");
         },
         kErrorLargeCompressed, "big"},
        {"large file length differs from its size",
         [](Bundle& b) { b.Data(FileEntry("big", "data", bundle::kTypeLargeFile), 3, "dat"); },
         kErrorLargeSize, "big"},
        {"large file whose length also runs past the end",
         [](Bundle& b) {
             // The length differs from the size of 4 and also runs past the end of the bundle; the
             // size mismatch is the error reported.
             b.Data(FileEntry("big", "data", bundle::kTypeLargeFile), 100000, "data");
         },
         kErrorLargeSize, "big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh sandbox, so no case sees another's files.
        Sandbox box;
        // The state beside the root is taken before the install, so any change the failing bundle
        // makes there shows up.
        const auto outside = box.OutsideState();
        Bundle bundle = box.NewBundle();
        c.build(bundle);
        const StepRun run = box.Install(bundle.Finish());
        EXPECT_EQ(run.Last(), c.code);
        const std::string line = std::string(BundleReader::ErrorText(c.code)) + "\n";
        ASSERT_GE(run.out.size(), line.size());
        // The error text must be the last line printed.
        EXPECT_EQ(run.out.substr(run.out.size() - line.size()), line);
        // After an error the reader's state is -1 and it keeps the code it failed with.
        EXPECT_EQ(box.reader.State(), -1);
        EXPECT_EQ(box.reader.Error(), c.code);
        if (c.absent != nullptr) {
            EXPECT_FALSE(Exists(box.InRoot(c.absent)));
        }
        EXPECT_EQ(box.OutsideState(), outside);
        EXPECT_TRUE(Exists(box.Root()));
        // A failed reader does not resume: one more extraction step reports the state error.
        EXPECT_EQ(fixture::Steps(box.reader, &BundleReader::ExtractStep).Last(),
                  kErrorExtractState);
    }
}

TEST(ExtractTest, ExtractingOutsideItsStatesFails) {
    Sandbox box;
    const std::string path = box.NewBundle().File("a", "a").Finish();
    box.reader.SetBundlePath(path);
    box.reader.SetDestinationRoot(box.Root());
    // With only the paths set and no Install, extraction is refused at its first step with this
    // message.
    StepRun run = fixture::Steps(box.reader, &BundleReader::ExtractStep);
    EXPECT_EQ(run.results, std::vector<int>{kErrorExtractState});
    EXPECT_EQ(run.out, "Invalid state in extract.\n");
    // A full install still succeeds afterwards, and once it is complete, stepping extraction again
    // is refused the same way.
    EXPECT_EQ(box.Install(path).Last(), 101);
    run = fixture::Steps(box.reader, &BundleReader::ExtractStep);
    EXPECT_EQ(run.results, std::vector<int>{kErrorExtractState});
}

}  // namespace

// A directory entry sets the mode of a directory only: whatever else stands at its name keeps
// its own, and a link is followed only to a directory.
TEST(ExtractTest, ADirectoryEntryChangesOnlyADirectory) {
    Sandbox box;
    WriteFile(box.InRoot("file"), "contents");
    ::chmod(box.InRoot("file").c_str(), 0644);
    ASSERT_EQ(::mkfifo(box.InRoot("fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("file", box.InRoot("to-file").c_str()), 0);
    testsupport::MakeDirs(box.InRoot("dir"));
    ::chmod(box.InRoot("dir").c_str(), 0755);
    ASSERT_EQ(::symlink("dir", box.InRoot("to-dir").c_str()), 0);
    Bundle bundle = box.NewBundle();
    // The regular file, the FIFO and both links each get a directory entry with mode 0700.
    for (const char* name : {"file", "fifo", "to-file", "to-dir"})
        bundle.Dir(name, 040700);
    const StepRun run = box.Install(bundle.Finish());
    ASSERT_EQ(run.Last(), 101) << run.out;
    const std::map<std::string, std::string> expected = {
        {"file", "file 0644 contents"}, {"fifo", "fifo 0644"},
        {"to-file", "link -> file"},    {"dir", "dir 0700"},
        {"to-dir", "link -> dir"},
    };
    // Only the link to a directory is followed, so dir takes 0700. The file, the FIFO and both
    // links keep what they had.
    EXPECT_EQ(fixture::Snapshot(box.Root()), expected);
}

// A file's name never ends in a folder's: such an entry is not written at its parent's name.
TEST(ExtractTest, AFileNamedLikeAFolderCannotBeCreated) {
    // A trailing slash, a trailing "/.", and a double slash each name etc/foo as a folder.
    for (const char* path : {"etc/foo/", "etc/foo/.", "etc/foo//"}) {
        SCOPED_TRACE(path);
        Sandbox box;
        testsupport::MakeDirs(box.InRoot("etc"));
        WriteFile(box.InRoot("etc/foo"), "new");  // equal to the entry: still not "unchanged"
        const StepRun run = box.Install(box.NewBundle().File(path, "new", 0100600).Finish());
        EXPECT_EQ(run.Last(), kErrorCreate) << run.out;
        EXPECT_NE(run.out.find("Failed to create destination file.\n"), std::string::npos);
        const std::map<std::string, std::string> expected = {{"etc", "dir 0755"},
                                                             {"etc/foo", "file 0644 new"}};
        // etc/foo keeps its mode and contents, and nothing else is made.
        EXPECT_EQ(fixture::Snapshot(box.Root()), expected);
    }
}

namespace {

// A held-back name (the boot manager's marker) must not be reached through a link, be it one the
// bundle makes or one already in the root, nor may an entry name the installation's own names:
// the entry is refused (a file fails the extraction, an object is left out), and nothing appears
// at those names.
TEST(ExtractTest, AHeldBackNameIsNotReachedThroughALink) {
    struct Case {
        const char* name;
        std::function<void(Sandbox&, Bundle&)> make;
        // last is the result expected from the final step.
        int last;
    };
    const Case cases[] = {
        {"file through a link the bundle makes",
         [](Sandbox&, Bundle& b) { b.Link("cfg", "etc").File("cfg/skip-update", "1"); }, -37},
        {"file through a link in the root",
         [](Sandbox& box, Bundle& b) {
             ASSERT_EQ(::symlink("etc", box.InRoot("cfg").c_str()), 0);
             b.File("cfg/skip-update", "1");
         },
         -37},
        {"link through a link",
         [](Sandbox&, Bundle& b) { b.Link("cfg", "etc").Link("cfg/skip-update", "x"); }, 101},
        // The names the marker is held at are the installation's: a bundle cannot make them.
        {"the held name itself", [](Sandbox&, Bundle& b) { b.File("etc/skip-update.bundle", "1"); },
         -37},
        {"a reserved name", [](Sandbox&, Bundle& b) { b.File("etc/skip-update.held", "1"); }, -37},
        // Files are written beside their name as .NAME.zup-new: such an entry would be lost.
        {"a temporary name",
         [](Sandbox&, Bundle& b) { b.File("etc/.a.zup-new", "1").File("etc/a", "2"); }, -37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        ::mkdir(box.InRoot("etc").c_str(), 0755);
        // Pairs map a name to the name it is held at, and the second list holds further reserved
        // names. Both are set before Install.
        box.reader.HoldBack({{"etc/skip-update", "etc/skip-update.bundle"}},
                            {"etc/skip-update.held"});
        Bundle bundle = box.NewBundle();
        c.make(box, bundle);
        const StepRun run = box.Install(bundle.Finish());
        EXPECT_EQ(run.Last(), c.last) << run.out;
        struct stat info {};
        for (const char* name :
             {"etc/skip-update", "etc/skip-update.bundle", "etc/skip-update.held"})
            EXPECT_NE(::lstat(box.InRoot(name).c_str(), &info), 0) << name << "\n" << run.out;
    }
    // Named as it is, it goes to its held-back name.
    Sandbox box;
    // Set up without the reserved list this time.
    box.reader.HoldBack({{"etc/skip-update", "etc/skip-update.bundle"}});
    const StepRun run =
        box.Install(box.NewBundle().Dir("etc").File("etc/skip-update", "1").Finish());
    EXPECT_EQ(run.Last(), 101) << run.out;
    // The entry is written at its held name instead of its own.
    EXPECT_FALSE(Exists(box.InRoot("etc/skip-update")));
    EXPECT_EQ(ReadFile(box.InRoot("etc/skip-update.bundle")), "1");
}

}  // namespace

// Files are put in place in batches. An entry that meets a file still waiting beside its name
// (the same name again, a mode for it, a path through it) sees it in place, as if every file had
// been renamed at once.
TEST(ExtractTest, EntriesAfterAFileSeeItInPlace) {
    struct Case {
        const char* name;
        std::function<void(Sandbox&)> before;
        std::function<void(Bundle&)> bundle;
        int last;
        std::map<std::string, std::string> after;
        // writes is the expected number of times f's data is written out.
        int writes;  // "Extracting: f" lines
    };
    const Case cases[] = {
        {"the same file twice: the second is compared with the first",
         [](Sandbox&) {},
         [](Bundle& b) { b.File("f", "one").File("f", "one"); },
         101,
         {{"f", "file 0644 one"}},
         1},
        {"the same name with other contents",
         [](Sandbox&) {},
         [](Bundle& b) { b.File("f", "one").File("f", "two!"); },
         101,
         {{"f", "file 0644 two!"}},
         2},
        {"a mode entry after the file",
         [](Sandbox&) {},
         [](Bundle& b) { b.File("f", "one").Object(Entry(bundle::kTypePath, "f", 0100600)); },
         101,
         {{"f", "file 0600 one"}},
         1},
        {"a file in place of a link to a folder: nothing goes through the old link",
         [](Sandbox& box) {
             // f starts as a link to the folder real.
             testsupport::MakeDirs(box.InRoot("real"));
             ::symlink("real", box.InRoot("f").c_str());
         },
         [](Bundle& b) { b.File("f", "one").File("f/inner", "two"); },
         kErrorCreate,
         {{"f", "file 0644 one"}, {"real", "dir 0755"}},
         1},
        {"nor a link made through another link to it",
         [](Sandbox& box) {
             // g leads to real only through f.
             testsupport::MakeDirs(box.InRoot("real"));
             ::symlink("real", box.InRoot("f").c_str());
             ::symlink("f", box.InRoot("g").c_str());
         },
         [](Bundle& b) { b.File("f", "one").Link("g/l", "x"); },
         101,
         {{"f", "file 0644 one"}, {"g", "link -> f"}, {"real", "dir 0755"}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox box;
        c.before(box);
        Bundle bundle = box.NewBundle();
        c.bundle(bundle);
        const StepRun run = box.Install(bundle.Finish());
        EXPECT_EQ(run.Last(), c.last) << run.out;
        EXPECT_EQ(fixture::Snapshot(box.Root()), c.after);
        size_t writes = 0;
        // The trailing space keeps "Extracting: f/inner" from being counted. Searching from at + 1
        // moves past each match.
        for (size_t at = run.out.find("Extracting: f "); at != std::string::npos;
             at = run.out.find("Extracting: f ", at + 1)) {
            ++writes;
        }
        EXPECT_EQ(writes, static_cast<size_t>(c.writes)) << run.out;
    }
}
