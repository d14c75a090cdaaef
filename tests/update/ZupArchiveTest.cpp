// zup create from what build systems produce: tar archives and device tables, made and read
// without privileges.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"
#include "tests/update/ZupProgram.h"

using fixture::Zup;
using testsupport::MakeDirs;
using testsupport::ProcessResult;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Writes a tar archive of a tree (its owners made root) with the nodes and the mode the table
// below adds, as a build system's rootfs.tar would hold them. Python's tarfile writes device
// entries without root, and hard links as links.
constexpr const char* kMakeArchive = R"(
import sys, tarfile
tree, out, mode, owner = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
def own(info):
    info.uid = info.gid = owner
    info.uname = info.gname = ''
    if info.name == './etc/hostname':
        info.mode = 0o600
    return info
with tarfile.open(out, mode, format=tarfile.GNU_FORMAT) as t:
    t.add(tree, arcname='.', filter=own)
    nodes = [('dev', tarfile.DIRTYPE, 0o755, 0, 0), ('dev/null', tarfile.CHRTYPE, 0o666, 1, 3)]
    nodes += [('dev/sda%d' % k, tarfile.BLKTYPE, 0o660, 8, k) for k in range(3)]
    nodes += [('dev/tty%d' % k, tarfile.CHRTYPE, 0o620, 4, k) for k in (1, 2)]
    for name, kind, bits, major, minor in nodes:
        info = tarfile.TarInfo(name)
        info.type, info.mode, info.devmajor, info.devminor = kind, bits, major, minor
        t.addfile(own(info))
)";

// Each line has ten fields, with "-" in the unused ones. The sda and tty lines each expand into
// numbered nodes that match what the archive script adds: "/dev/tty ... 4 1 1 1 2" gives tty1 and
// tty2 at (4,1) and (4,2), as the script's (4, k) for k in (1, 2) does. The hostname line gives
// etc/hostname mode 600, which the archive's filter sets too, so the tree with this table and the
// archive describe the same contents.
constexpr const char* kTable =
    "# the nodes of the archive above, for the tree\n"
    "/dev        d 755 0 0 - - - - -\n"
    "/dev/null   c 666 0 0 1 3 - - -\n"
    "/dev/sda    b 660 0 0 8 0 0 1 3\n"
    "/dev/tty    c 620 0 0 4 1 1 1 2\n"
    "/etc/hostname f 600 0 0 - - - - -   # not for everyone\n";

// The explicit chmod makes the mode exact whatever the umask is. A failing ASSERT here only
// returns from Put, not from the calling test.
void Put(const std::string& path, const std::string& contents, mode_t mode) {
    MakeDirs(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(WriteFile(path, contents)) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Every kind of object an unprivileged user can make, a hard link and a large file.
void MakeTree(const std::string& tree) {
    // Written as 0644 on disk. Both the device table and the archive filter turn it into 0600,
    // which is what the listing below checks for.
    Put(tree + "/etc/hostname", "arvel\n", 0644);
    Put(tree + "/bin/tool", std::string(3000, 't'), 0755);
    Put(tree + "/usr/share/big", std::string(5000, 'b'), 0640);
    // The hard link shares tool's data and mode, so bin/alias is listed with tool's 0755 and 3000
    // bytes.
    ASSERT_EQ(::link((tree + "/bin/tool").c_str(), (tree + "/bin/alias").c_str()), 0);
    ASSERT_EQ(::symlink("tool", (tree + "/bin/sh").c_str()), 0);
    MakeDirs(tree + "/var/empty");
    // mkdir is subject to the umask, so 0700 is set afterwards.
    ASSERT_EQ(::chmod((tree + "/var/empty").c_str(), 0700), 0);
    MakeDirs(tree + "/run");
    ASSERT_EQ(::mkfifo((tree + "/run/fifo").c_str(), 0640), 0);
    // mkfifo's mode is also masked by the umask, so the chmod makes it exactly 0640.
    ASSERT_EQ(::chmod((tree + "/run/fifo").c_str(), 0640), 0);
}

// Every entry of the archive gets owner as its uid and gid. mode is a tarfile open mode such as
// "w" or "w:gz".
ProcessResult MakeArchive(const std::string& tree, const std::string& out, const char* mode,
                          int owner) {
    return testsupport::RunCommand(
        {"python3", "-c", kMakeArchive, tree, out, mode, std::to_string(owner)});
}

// The bundle made from the tree plus the device table is the reference. Each archive form, plain
// or compressed, must give a bundle identical to it byte for byte.
TEST(ZupArchiveTest, AnArchiveGivesTheBundleOfItsTree) {
    TempDir dir;
    MakeTree(dir / "tree");
    ASSERT_TRUE(WriteFile(dir / "devices.txt", kTable));
    // With a 4096 threshold, the 5000-byte usr/share/big lies above it and the 3000-byte tool and
    // alias lie below it. The listed lines reflect this ("none" for big, "lzo" for alias).
    const std::vector<std::string> options = {"--large-threshold", "4096"};
    std::vector<std::string> fromTree = {"create", "-o", dir / "tree.zup"};
    fromTree.insert(fromTree.end(), options.begin(), options.end());
    fromTree.insert(fromTree.end(), {"--device-table", dir / "devices.txt", dir / "tree"});
    const ProcessResult tree = Zup(fromTree);
    ASSERT_EQ(tree.status, 0) << tree.err;
    EXPECT_EQ(tree.err, "");
    const std::string expected = ReadFile(dir / "tree.zup");
    const ProcessResult list = Zup({"list", dir / "tree.zup"});
    // A sample of the listing: device nodes with their (major,minor) pairs, the table's 0600 on
    // etc/hostname, and the hard link listed with its target's size.
    for (const char* line :
         {"  3 020666          0 none dev/null (1,3)\n",
          "  4 060660          0 none dev/sda2 (8,2)\n",
          "  3 020620          0 none dev/tty2 (4,2)\n",
          "  0 100600          6 none etc/hostname\n", "  0 100755       3000 lzo  bin/alias\n",
          "  7 100640       5000 none usr/share/big\n"}) {
        EXPECT_NE(list.out.find(line), std::string::npos) << line << list.out;
    }

    // Owner 0 keeps the archive free of the non-root owner warning, so stderr is expected to be
    // empty in each case.
    ASSERT_EQ(MakeArchive(dir / "tree", dir / "root.tar", "w", 0).status, 0);
    const struct Case {
        const char* name;
        std::vector<std::string> make;  // the archive from root.tar; empty: root.tar itself
    } cases[] = {
        {"plain", {}},
        {"gzip", {"bsdtar", "--gzip", "-cf", dir / "root.tar.gz", "@" + dir / "root.tar"}},
        {"xz", {"bsdtar", "--xz", "-cf", dir / "root.tar.xz", "@" + dir / "root.tar"}},
        {"zstd", {"bsdtar", "--zstd", "-cf", dir / "root.tar.zst", "@" + dir / "root.tar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // make[3] is the output path in each bsdtar command (after the program name, the
        // compression flag and -cf).
        const std::string archive = c.make.empty() ? dir / "root.tar" : c.make[3];
        if (!c.make.empty()) {
            const ProcessResult made = testsupport::RunCommand(c.make);
            ASSERT_EQ(made.status, 0) << made.err;
        }
        std::vector<std::string> args = {"create", "-o", dir / "archive.zup"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(archive);
        const ProcessResult r = Zup(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // Comparing with == inside EXPECT_TRUE keeps gtest from printing two whole binary bundles
        // when they differ.
        EXPECT_TRUE(ReadFile(dir / "archive.zup") == expected) << "not the tree's bundle";
    }
}

// Owners are not in a bundle: said once, for all the archive's and the table's.
TEST(ZupArchiveTest, OwnersOtherThanRootAreWarnedOfOnce) {
    TempDir dir;
    MakeTree(dir / "tree");
    // Every entry is owned by 1000 and the archive is gzipped.
    ASSERT_EQ(MakeArchive(dir / "tree", dir / "root.tgz", "w:gz", 1000).status, 0);
    // The console line has a non-zero value in an owner field, so the table alone should also
    // trigger the warning.
    ASSERT_TRUE(WriteFile(dir / "devices.txt", "/dev/console c 600 0 5 5 1 - - -\n"));
    const std::string warning = "zup: warning: owners other than root are not kept in a bundle";
    const struct Case {
        const char* name;
        std::string root;
        std::string table;
    } cases[] = {
        {"archive", dir / "root.tgz", ""},
        {"table", dir / "tree", dir / "devices.txt"},
        {"both", dir / "root.tgz", dir / "devices.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"create", "-o", dir / "out.zup"};
        if (!c.table.empty())
            args.insert(args.end(), {"--device-table", c.table});
        args.push_back(c.root);
        const ProcessResult r = Zup(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // A position of 0 means stderr begins with the warning. The search from position 1 finding
        // nothing means it is printed only once, even when both the archive and the table have
        // non-root owners.
        EXPECT_EQ(r.err.find(warning), 0u) << r.err;
        EXPECT_EQ(r.err.find(warning, 1), std::string::npos) << r.err;
    }
    // A tree on disk belongs to whoever made it: no warning.
    const ProcessResult tree = Zup({"create", "-o", dir / "out.zup", dir / "tree"});
    // The same tree with no table and no archive owners.
    EXPECT_EQ(tree.err, "");
}

// Each bad input must end with status 1, a message naming the problem, and the existing output
// left as it was.
TEST(ZupArchiveTest, WhatCannotBeUsedIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    MakeTree(dir / "tree");
    // Each argument becomes a one-byte file of that name. An argument starting with "link:"
    // instead becomes a hard link named b whose target is the rest of the argument.
    const std::string hostile = R"(
import io, sys, tarfile
with tarfile.open(sys.argv[1], 'w') as t:
    for name in sys.argv[2:]:
        info = tarfile.TarInfo(name)
        if name.startswith('link:'):
            info.name, info.type, info.linkname = 'b', tarfile.LNKTYPE, name[5:]
            t.addfile(info)
        else:
            info.size = 1
            t.addfile(info, io.BytesIO(b'x'))
)";
    // The archive holds "a" and then "../x", a name that leads above the root.
    ASSERT_EQ(
        testsupport::RunCommand({"python3", "-c", hostile, dir / "climb.tar", "a", "../x"}).status,
        0);
    // The hard link's target appears nowhere earlier in the archive.
    ASSERT_EQ(
        testsupport::RunCommand({"python3", "-c", hostile, dir / "dangling.tar", "link:missing"})
            .status,
        0);
    ASSERT_TRUE(WriteFile(dir / "text.tar", "not an archive at all\n"));
    ASSERT_TRUE(WriteFile(dir / "short.txt", "/dev/null c 666 0 0 1 3\n"));
    ASSERT_TRUE(WriteFile(dir / "type.txt", "\n# fine\n/dev/x q 666 0 0 1 3 - - -\n"));
    ASSERT_TRUE(WriteFile(dir / "missing.txt", "/etc/none f 600 0 0 - - - - -\n"));
    // The name starts under /dev but leads above the root through "..".
    ASSERT_TRUE(WriteFile(dir / "up.txt", "/dev/../../x c 600 0 0 1 3 - - -\n"));
    const struct Case {
        std::string root;
        std::string table;
        std::string error;
    } cases[] = {
        {dir / "climb.tar", "", dir / "climb.tar: unsafe name ../x"},
        {dir / "dangling.tar", "", "b: hard link to no file before it: missing"},
        {dir / "text.tar", "", dir / "text.tar: not a directory nor a tar archive"},
        {dir / "tree", dir / "short.txt", dir / "short.txt:1: wants ten fields"},
        {dir / "tree", dir / "type.txt", dir / "type.txt:3: type must be d, f, c, b or p"},
        {dir / "tree", dir / "missing.txt", "etc/none: no such regular file"},
        {dir / "tree", dir / "up.txt", "name must be a path below the root"},
        {dir / "tree", dir / "none.txt", dir / "none.txt: No such file or directory"},
    };
    // out.zup is pre-filled with "old" so that every case can check it was left untouched.
    ASSERT_TRUE(WriteFile(dir / "out.zup", "old"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> args = {"create", "-o", dir / "out.zup"};
        if (!c.table.empty())
            args.insert(args.end(), {"--device-table", c.table});
        args.push_back(c.root);
        const ProcessResult r = Zup(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(dir / "out.zup"), "old");
    }
}

}  // namespace
