// What zup writes lands whole or not at all: the bundle of create, and the lines on standard
// output and error.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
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

namespace {

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr)
        return names;
    while (dirent* e = ::readdir(listing)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

std::string Noise(size_t n) {
    std::string bytes;
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes += static_cast<char>(x);
    }
    return bytes;
}

// zup's command line for sh, its standard output sent to the given file.
std::string ShellLine(const std::vector<std::string>& args, const std::string& output) {
    std::string line = "exec";
    for (const std::string& word : testsupport::ProgramCommand("zup", args))
        line += " '" + word + "'";
    return line + " >" + output;
}

// A tmpfs of a few pages, where the system lets us mount one (root); else an empty path.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& path) {
        MakeDirs(path);
        if (::mount("tovrask-test", path.c_str(), "tmpfs", 0, "size=64k") == 0)
            path_ = path;
    }
    ~SmallDisk() {
        if (!path_.empty())
            ::umount(path_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A bundle that cannot be written out whole leaves whatever stood at the output as it was, and
// nothing else behind; the error names the output and the system's reason.
TEST(ZupOutputTest, AFailedCreateKeepsTheOldBundle) {
    TempDir dir;
    MakeDirs(dir / "small/etc");
    ASSERT_TRUE(testsupport::WriteFile(dir / "small/etc/hostname", "arvel\n"));
    MakeDirs(dir / "big");
    ASSERT_TRUE(testsupport::WriteFile(dir / "big/blob", Noise(200000)));
    SmallDisk disk(dir / "disk");

    const struct Case {
        const char* name;
        std::string folder;  // where the output goes; empty: the case cannot run here
        rlim_t sizeLimit;    // a file-size limit plays a full disk for an unprivileged process
        const char* reason;
    } cases[] = {
        {"full tmpfs", disk.Path(), RLIM_INFINITY, "No space left on device"},
        {"file size limit", dir / "limited", 100000, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder.empty()) {
            std::printf("skipped \"%s\": cannot mount a tmpfs here\n", c.name);
            continue;
        }
        MakeDirs(c.folder);
        const std::string out = c.folder + "/release.zup";
        ASSERT_EQ(Zup({"create", "-o", out, dir / "small"}).status, 0);
        const std::string old = ReadFile(out);
        ASSERT_FALSE(old.empty());

        rlimit own{};
        ::getrlimit(RLIMIT_FSIZE, &own);
        const rlimit lower = {c.sizeLimit, own.rlim_max};
        const sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &lower);
        const ProcessResult r = Zup({"create", "--compress", "none", "-o", out, dir / "big"});
        ::setrlimit(RLIMIT_FSIZE, &own);
        ::signal(SIGXFSZ, handler);

        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("zup: " + out + ": " + c.reason + "\n"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(out), old);
        EXPECT_EQ(Names(c.folder), std::vector<std::string>{"release.zup"});
    }
}

// An output that is not a regular file is refused and left as it is: create never removes or
// truncates what it did not make.
TEST(ZupOutputTest, AnOutputThatIsNotARegularFileIsRefused) {
    TempDir dir;
    MakeDirs(dir / "tree");
    ASSERT_TRUE(testsupport::WriteFile(dir / "tree/a", "a"));
    ASSERT_EQ(::symlink("/dev/null", (dir / "null.zup").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo.zup").c_str(), 0600), 0);
    MakeDirs(dir / "folder.zup");
    const struct Case {
        const char* output;
        mode_t type;
    } cases[] = {
        {"null.zup", S_IFCHR},
        {"fifo.zup", S_IFIFO},
        {"folder.zup", S_IFDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const ProcessResult r = Zup({"create", "-o", dir / c.output, dir / "tree"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "zup: " + dir / c.output + ": exists and is not a regular file\n");
        struct stat info {};
        ASSERT_EQ(::stat((dir / c.output).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IFMT, c.type);
    }
    struct stat null {};
    ASSERT_EQ(::lstat((dir / "null.zup").c_str(), &null), 0);
    EXPECT_TRUE(S_ISLNK(null.st_mode));
    EXPECT_EQ(Names(dir / "folder.zup"), std::vector<std::string>{});

    // A link to a bundle replaces the bundle it leads to, and stays a link.
    ASSERT_TRUE(testsupport::WriteFile(dir / "old.zup", "old"));
    ASSERT_EQ(::chmod((dir / "old.zup").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("old.zup", (dir / "current.zup").c_str()), 0);
    const ProcessResult r = Zup({"create", "-o", dir / "current.zup", dir / "tree"});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat link {};
    ASSERT_EQ(::lstat((dir / "current.zup").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    struct stat file {};
    ASSERT_EQ(::stat((dir / "old.zup").c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 07777, 0640u) << "a replaced bundle keeps its mode";
    EXPECT_EQ(Zup({"verify", dir / "old.zup"}).status, 0);
}

// Output that cannot be written fails the command, whatever the command.
TEST(ZupOutputTest, AFullStandardOutputFailsTheCommand) {
    TempDir dir;
    MakeDirs(dir / "tree");
    ASSERT_TRUE(testsupport::WriteFile(dir / "tree/a", "a"));
    ASSERT_EQ(Zup({"create", "-o", dir / "b.zup", dir / "tree"}).status, 0);
    MakeDirs(dir / "out");
    const std::vector<std::vector<std::string>> commands = {
        {"--help"},
        {"list", dir / "b.zup"},
        {"verify", dir / "b.zup"},
        {"extract", dir / "b.zup", dir / "out"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const ProcessResult r = testsupport::RunCommand({"sh", "-c", ShellLine(args, "/dev/full")});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("zup: write error: standard output: No space left on device\n"),
                  std::string::npos)
            << r.err;
        // Still whole where it can be written.
        EXPECT_EQ(Zup(args).status, 0);
    }
}

}  // namespace
