// Every file an extraction writes goes through write, fsync and rename, in this order: a recording
// backend sees the real calls and what the file held when it was flushed to the medium.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "file/ReplacingFile.h"
#include "platform/TargetSystem.h"
#include "tests/support/TempDir.h"
#include "tests/update/BundleFixture.h"

using fixture::Sandbox;

namespace {

class RecordingSystem : public platform::TargetSystem {
public:
    FILE* OpenStream(const char* path, const char* mode) override {
        FILE* stream = TargetSystem::OpenStream(path, mode);
        if (stream != nullptr && mode[0] != 'r') {
            paths[stream] = path;
            calls.push_back("open " + std::string(path));
        } else if (stream != nullptr) {
            readPaths[stream] = path;
        }
        return stream;
    }
    int CloseStream(FILE* stream) override {
        readPaths.erase(stream);
        const auto it = paths.find(stream);
        if (it != paths.end()) {
            calls.push_back("close " + it->second);
            paths.erase(it);
        }
        return TargetSystem::CloseStream(stream);
    }
    int SyncStream(FILE* stream) override {
        const int result = TargetSystem::SyncStream(stream);
        // What the medium holds now: the whole contents, or the order is wrong.
        struct stat info {};
        ::fstat(fileno(stream), &info);
        const auto written = paths.find(stream);
        const std::string& path = written != paths.end() ? written->second : readPaths[stream];
        calls.push_back("fsync " + path + " " + std::to_string(info.st_size));
        return result;
    }
    int Rename(const char* from, const char* to) override {
        calls.push_back("rename " + std::string(from) + " " + to);
        return TargetSystem::Rename(from, to);
    }
    int SyncDirectory(const char* path) override {
        calls.push_back("syncdir " + std::string(path));
        return TargetSystem::SyncDirectory(path);
    }

    std::map<FILE*, std::string> paths;
    std::map<FILE*, std::string> readPaths;  // only to name their fsyncs
    std::vector<std::string> calls;
};

// Installs the bundle with every call seen by the recorder; the extraction must complete.
void InstallRecorded(Sandbox& box, const std::string& bundle, RecordingSystem* recorder) {
    platform::System& previous = platform::Current();
    platform::Install(recorder);
    const fixture::StepRun run = box.Install(bundle);
    platform::Install(&previous);
    ASSERT_EQ(run.Last(), 101) << run.out;
}

}  // namespace

TEST(WriteOrderTest, EveryFileIsWrittenFlushedAndRenamedIntoPlace) {
    Sandbox box;
    testsupport::MakeDirs(box.InRoot("boot"));
    testsupport::WriteFile(box.InRoot("boot/zImage"), "old kernel");
    const std::string app(70000, 'a');
    const std::string bundle = box.NewBundle()
                                   .File("boot/zImage", std::string(9000, 'k'))
                                   .File("arvel/arvel", app, 0100755, true)
                                   .Large("data/maps.bin", std::string(20000, 'm'))
                                   .File("etc/empty", "")
                                   .Finish();
    RecordingSystem recorder;
    ASSERT_NO_FATAL_FAILURE(InstallRecorded(box, bundle, &recorder));

    const std::map<std::string, size_t> files = {{"boot/zImage", 9000},
                                                 {"arvel/arvel", app.size()},
                                                 {"data/maps.bin", 20000},
                                                 {"etc/empty", 0}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.first);
        const std::string path = box.InRoot(f.first);
        const std::string temp = file::ReplacingFile::TemporaryPath(path);
        const std::vector<std::string> expected = {
            "open " + temp, "fsync " + temp + " " + std::to_string(f.second), "close " + temp,
            "rename " + temp + " " + path, "fsync " + path + " " + std::to_string(f.second)};
        std::vector<std::string> seen;
        for (const std::string& call : recorder.calls) {
            if (call.find(" " + path) != std::string::npos ||
                call.find(" " + temp) != std::string::npos)
                seen.push_back(call);
        }
        EXPECT_EQ(seen, expected) << "nothing else opens the final name for writing";
        EXPECT_FALSE(testsupport::Exists(temp));
    }
}

// On vfat a rename frees the replaced file's clusters in the allocation table, which any later
// fsync writes, while the name's new entry is written only with the file's own metadata: the
// folder and then the file under its name must be on the medium before anything else is written.
TEST(WriteOrderTest, EachRenameIsOnTheMediumBeforeTheNextFileIsWritten) {
    Sandbox box;
    testsupport::MakeDirs(box.InRoot("boot"));
    testsupport::WriteFile(box.InRoot("boot/igep.pub"), "old key");
    testsupport::WriteFile(box.InRoot("boot/zImage"), "old kernel");
    const std::string bundle = box.NewBundle()
                                   .File("boot/igep.pub", "new key")
                                   .File("boot/zImage", std::string(9000, 'k'))
                                   .Finish();
    RecordingSystem recorder;
    ASSERT_NO_FATAL_FAILURE(InstallRecorded(box, bundle, &recorder));

    const std::vector<std::string>& calls = recorder.calls;
    const std::string key = box.InRoot("boot/igep.pub");
    const std::string rename = "rename " + file::ReplacingFile::TemporaryPath(key) + " " + key;
    const auto renamed = std::find(calls.begin(), calls.end(), rename);
    ASSERT_NE(renamed, calls.end());
    const auto nextOpen = std::find_if(
        renamed, calls.end(), [](const std::string& call) { return call.rfind("open ", 0) == 0; });
    ASSERT_NE(nextOpen, calls.end()) << "the kernel comes after the key";
    const auto synced = std::find(renamed, nextOpen, "syncdir " + box.InRoot("boot/"));
    ASSERT_NE(synced, nextOpen) << "no sync of the boot folder between the key's rename and the "
                                   "kernel's first write";
    // The folder first (the temporary entry gone), then the name's own entry.
    EXPECT_NE(std::find(synced, nextOpen, "fsync " + key + " 7"), nextOpen);
}
