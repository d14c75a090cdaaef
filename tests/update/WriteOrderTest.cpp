// Every file an extraction writes is written beside its name, on the medium before it is renamed
// into place, and its name on the medium before the extraction is complete, with a few waits for
// the whole update: a recording backend sees the real calls and keeps track of what a power cut
// would leave.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "file/ReplacingFile.h"
#include "platform/TargetSystem.h"
#include "tests/support/TempDir.h"
#include "tests/update/BundleFixture.h"
#include "update/BundleError.h"

using fixture::Sandbox;

namespace {

int64_t SizeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : -1;
}

// Plays the medium: a file is on it once it was closed and a wait followed (an fsync of it or a
// syncfs), with the size it had then. A rename of a file not on the medium in full is a fault.
class RecordingSystem : public platform::TargetSystem {
public:
    // Paths containing this are taken to lie on a FAT file system.
    std::string fatPart = "\x01";
    // Every syncfs fails, as on a medium gone bad.
    bool failWaits = false;

    FILE* OpenStream(const char* path, const char* mode) override {
        FILE* stream = TargetSystem::OpenStream(path, mode);
        if (stream != nullptr) {
            paths[stream] = path;
            calls.push_back((mode[0] == 'r' ? "read " : "open ") + std::string(path));
        }
        return stream;
    }
    int CloseStream(FILE* stream) override {
        const auto it = paths.find(stream);
        if (it != paths.end()) {
            calls.push_back("close " + it->second);
            closed.insert(it->second);
            paths.erase(it);
        }
        return TargetSystem::CloseStream(stream);
    }
    int StartWriteBack(FILE* stream) override {
        calls.push_back("writeback " + paths[stream]);
        return TargetSystem::StartWriteBack(stream);
    }
    int SyncStream(FILE* stream) override {
        const int result = TargetSystem::SyncStream(stream);
        ++waits;
        onMedium[paths[stream]] = SizeOf(paths[stream]);
        calls.push_back("fsync " + paths[stream]);
        return result;
    }
    int SyncFileSystem(const char* path) override {
        if (failWaits) {
            errno = EIO;
            return -1;
        }
        const int result = TargetSystem::SyncFileSystem(path);
        ++waits;
        for (const std::string& file : closed)
            onMedium[file] = SizeOf(file);
        calls.push_back("syncfs " + std::string(path));
        return result;
    }
    int SyncDirectory(const char* path) override {
        ++waits;
        calls.push_back("syncdir " + std::string(path));
        return TargetSystem::SyncDirectory(path);
    }
    void Sync() override {
        ++waits;
        calls.push_back("sync");
    }
    bool IsFatFileSystem(const char* path) override {
        return std::string(path).find(fatPart) != std::string::npos;
    }
    int Rename(const char* from, const char* to) override {
        calls.push_back("rename " + std::string(from) + " " + to);
        const auto it = onMedium.find(from);
        if (it == onMedium.end() || it->second != SizeOf(from))
            faults.push_back(std::string(from) + " renamed before its data was on the medium");
        return TargetSystem::Rename(from, to);
    }

    std::map<FILE*, std::string> paths;
    std::set<std::string> closed;
    std::map<std::string, int64_t> onMedium;
    std::vector<std::string> calls;
    std::vector<std::string> faults;
    int waits = 0;
};

// Runs an installation with the recorder as the backend.
fixture::StepRun Record(Sandbox& box, const std::string& bundle, RecordingSystem* recorder) {
    platform::System& previous = platform::Current();
    platform::Install(recorder);
    fixture::StepRun run = box.Install(bundle);
    platform::Install(&previous);
    return run;
}

// The calls on a file's temporary name, and its rename.
std::vector<std::string> CallsOn(const RecordingSystem& recorder, const std::string& path) {
    const std::string temp = file::ReplacingFile::TemporaryPath(path);
    std::vector<std::string> seen;
    for (const std::string& call : recorder.calls) {
        const size_t space = call.find(' ');
        const std::string rest = call.substr(space + 1);
        if (rest == temp || rest.rfind(temp + " ", 0) == 0)
            seen.push_back(call.substr(0, space));
    }
    return seen;
}

}  // namespace

TEST(WriteOrderTest, EveryFileIsOnTheMediumBeforeItsRename) {
    Sandbox box;
    testsupport::MakeDirs(box.InRoot("boot"));
    testsupport::WriteFile(box.InRoot("boot/zImage"), "old kernel");
    const std::string app(70000, 'a');
    const size_t large = file::ReplacingFile::kEarlyWriteBack;
    const std::string bundle =
        box.NewBundle()
            .File("boot/zImage", std::string(9000, 'k'))
            .File("arvel/arvel", app, 0100755, true)
            .Large("data/maps.bin", std::string(large, 'm'))
            .File("data/tiles.bin", std::string(large + 1, 't'), 0100644, true)
            .File("etc/empty", "")
            // puts the batch in place, its names left for later
            .Object(fixture::Entry(bundle::kTypePath, "etc/empty", 0100600))
            .Finish();
    RecordingSystem recorder;
    const fixture::StepRun run = Record(box, bundle, &recorder);
    ASSERT_EQ(run.Last(), 101) << run.out;
    EXPECT_EQ(recorder.faults, std::vector<std::string>{});

    // Only the large files start their write-back early; the batch's wait writes the others.
    struct Case {
        const char* name;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> small{"open", "close", "rename"};
    const std::vector<std::string> early{"open", "writeback", "close", "rename"};
    for (const Case& c :
         {Case{"boot/zImage", small}, Case{"arvel/arvel", small}, Case{"data/maps.bin", early},
          Case{"data/tiles.bin", early}, Case{"etc/empty", small}}) {
        SCOPED_TRACE(c.name);
        const std::string path = box.InRoot(c.name);
        EXPECT_EQ(CallsOn(recorder, path), c.calls);
        EXPECT_FALSE(testsupport::Exists(file::ReplacingFile::TemporaryPath(path)));
    }
    // The names are on the medium before the extraction is complete: a wait after the last rename.
    const auto last = std::find_if(recorder.calls.rbegin(), recorder.calls.rend(),
                                   [](const std::string& c) { return c.rfind("rename", 0) == 0; });
    EXPECT_NE(std::find_if(recorder.calls.rbegin(), last,
                           [](const std::string& c) { return c.rfind("syncfs", 0) == 0; }),
              last);
}

// A file renamed over another on FAT: the old one stays open (its clusters allocated) until the
// folder and then the new entry are on the medium.
TEST(WriteOrderTest, OnFatTheOldFileOutlivesTheNewNameReachingTheMedium) {
    Sandbox box;
    testsupport::MakeDirs(box.InRoot("boot"));
    testsupport::WriteFile(box.InRoot("boot/igep.ini"), "old ini\n");
    testsupport::WriteFile(box.InRoot("boot/igep.pub"), "old key\n");
    const std::string bundle = box.NewBundle()
                                   .File("boot/igep.ini", "new ini\n")
                                   .File("boot/igep.pub", "new key\n")
                                   .Finish();
    RecordingSystem recorder;
    recorder.fatPart = "/boot";
    ASSERT_EQ(Record(box, bundle, &recorder).Last(), 101);
    EXPECT_EQ(recorder.faults, std::vector<std::string>{});
    const std::vector<std::string>& calls = recorder.calls;
    const auto at = [&calls](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    // The second file of the folder is on FAT as much as the first.
    for (const char* name : {"boot/igep.ini", "boot/igep.pub"}) {
        SCOPED_TRACE(name);
        const std::string path = box.InRoot(name);
        const std::string temp = file::ReplacingFile::TemporaryPath(path);
        const long hold = at("read " + path);
        const long rename = at("rename " + temp + " " + path);
        const long folder = at("syncdir " + box.InRoot("boot"));
        const long names =
            std::find(calls.begin() + folder, calls.end(), "syncfs " + box.InRoot("boot")) -
            calls.begin();
        const long release =
            std::find(calls.begin() + rename, calls.end(), "close " + path) - calls.begin();
        ASSERT_LT(release, static_cast<long>(calls.size())) << testing::PrintToString(calls);
        EXPECT_LT(hold, rename);
        EXPECT_LT(rename, folder);
        EXPECT_LT(folder, names);
        EXPECT_LT(names, release);
    }
    EXPECT_EQ(testsupport::ReadFile(box.InRoot("boot/igep.ini")), "new ini\n");
    EXPECT_EQ(testsupport::ReadFile(box.InRoot("boot/igep.pub")), "new key\n");
}

// What stands at the temporary name (a leftover of a cut, a link someone placed there) is
// replaced, never written through, and the file reaches its name whole.
TEST(WriteOrderTest, WhatStandsAtTheTemporaryNameIsReplaced) {
    fixture::UseTargetSystem();
    struct Case {
        const char* name;
        bool leftover;
        bool link;
    };
    for (const Case& c : {Case{"free name", false, false}, Case{"leftover file", true, false},
                          Case{"link to another file", false, true}}) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::string path = dir / "igep.ini";
        const std::string temp = file::ReplacingFile::TemporaryPath(path);
        ASSERT_TRUE(testsupport::WriteFile(dir / "other", "other"));
        if (c.leftover) {
            ASSERT_TRUE(testsupport::WriteFile(temp, "half a fi"));
        }
        if (c.link) {
            ASSERT_EQ(::symlink((dir / "other").c_str(), temp.c_str()), 0);
        }
        RecordingSystem recorder;
        platform::System& previous = platform::Current();
        platform::Install(&recorder);
        file::ReplacingFile out;
        const bool opened = out.Open(path);
        const bool written = opened && out.Write("new", 3) == 3;
        const bool committed = written && out.Commit();
        platform::Install(&previous);
        EXPECT_TRUE(committed);
        EXPECT_EQ(recorder.faults, std::vector<std::string>{});
        EXPECT_EQ(testsupport::ReadFile(path), "new");
        EXPECT_EQ(testsupport::ReadFile(dir / "other"), "other");
        EXPECT_FALSE(testsupport::Exists(temp));
    }
}

// A few waits for a whole tree, and none for a tree that is already there.
TEST(WriteOrderTest, OneWaitPerThirtyTwoFilesAndNoneOntoAnUnchangedTree) {
    struct Case {
        int files;
        int folders;
    };
    for (const Case& c : {Case{40, 1}, Case{300, 20}, Case{900, 30}}) {
        SCOPED_TRACE(c.files);
        Sandbox box;
        fixture::Bundle bundle = box.NewBundle();
        for (int i = 0; i < c.files; ++i) {
            bundle.File("usr/" + std::to_string(i % c.folders) + "/f" + std::to_string(i),
                        std::string(static_cast<size_t>(100 + i), 'x'));
        }
        const std::string path = bundle.Finish();
        RecordingSystem first;
        ASSERT_EQ(Record(box, path, &first).Last(), 101);
        EXPECT_EQ(first.faults, std::vector<std::string>{});
        EXPECT_GE(first.waits, 1);
        EXPECT_LE(first.waits, (c.files + 31) / 32);
        RecordingSystem again;
        ASSERT_EQ(Record(box, path, &again).Last(), 101);
        EXPECT_EQ(again.waits, 0);
    }
}

// A medium that cannot be waited for: nothing is renamed into place, nothing is left beside, and
// the extraction fails with the write error.
TEST(WriteOrderTest, AFailedWaitPutsNothingInPlace) {
    Sandbox box;
    testsupport::MakeDirs(box.InRoot("etc"));
    testsupport::WriteFile(box.InRoot("etc/a"), "old a");
    const std::string bundle = box.NewBundle().File("etc/a", "new a").File("etc/b", "b").Finish();
    RecordingSystem recorder;
    recorder.failWaits = true;
    const fixture::StepRun run = Record(box, bundle, &recorder);
    EXPECT_EQ(run.Last(), kErrorWrite) << run.out;
    EXPECT_EQ(
        fixture::Snapshot(box.Root()),
        (std::map<std::string, std::string>{{"etc", "dir 0755"}, {"etc/a", "file 0644 old a"}}));
}
