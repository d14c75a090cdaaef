/*
 * Builds update bundles for tests through a BundleWriter, runs a BundleReader's verify and extract
 * steps over them, and records what ends up on disk. A Bundle chains entry calls into its writer
 * and must end with Finish, which writes the head and returns the path. Steps drives one step
 * method repeatedly while capturing stdout, and Install runs verification and then extraction.
 * Snapshot flattens a folder tree into a path-to-description map so states can be compared, and
 * Sandbox gives each test a fresh root beside an "outside" folder. The Bundle and Sandbox
 * constructors install the real system first.
 */
#include "tests/update/BundleFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/TargetSystem.h"
#include "tests/support/TempDir.h"
#include "update/Md5.h"

namespace fixture {

void UseTargetSystem() {
    // The static flag limits Install to the first call in the program; later calls do nothing.
    static bool installed = false;
    if (!installed)
        platform::Install(new platform::TargetSystem());
    installed = true;
}

bool IsRoot() {
    return ::geteuid() == 0;
}

// Only type, mode and path are set; every other field keeps EntryHead's default.
bundle::EntryHead Entry(uint8_t type, const std::string& path, uint16_t mode) {
    bundle::EntryHead head;
    head.type = type;
    head.mode = mode;
    head.SetPath(path);
    return head;
}

bundle::EntryHead FileEntry(const std::string& path, const std::string& contents, uint8_t type) {
    // The mode is fixed to a regular file with 0644 permissions; Large overrides it afterwards.
    bundle::EntryHead head = Entry(type, path, 0100644);
    // Size and MD5 digest describe exactly the given contents, so the reader's digest check on
    // them passes.
    head.size = static_cast<uint32_t>(contents.size());
    Md5 md5;
    md5.Update(contents.data(), contents.size());
    md5.Final();
    std::memcpy(head.digest, md5.Digest(), Md5::kDigestSize);
    return head;
}

Bundle::Bundle(std::string path) : path_(std::move(path)) {
    UseTargetSystem();
    // A failed Open is only a non-fatal expectation, so the chained calls still run and report
    // their own failures.
    EXPECT_TRUE(writer_.Open(path_)) << path_;
}

Bundle& Bundle::File(const std::string& path, const std::string& contents, uint16_t mode,
                     bool lzo) {
    bundle::EntryHead head = Entry(bundle::kTypeFile, path, mode);
    EXPECT_TRUE(writer_.AddFile(head, contents, lzo));
    return *this;
}

Bundle& Bundle::Large(const std::string& path, const std::string& contents, uint16_t mode) {
    bundle::EntryHead head = FileEntry(path, contents, bundle::kTypeLargeFile);
    head.mode = mode;
    // Goes through Data with the declared length equal to the contents' size, instead of AddFile.
    return Data(head, head.size, contents);
}

Bundle& Bundle::Dir(const std::string& path, uint16_t mode) {
    return Object(Entry(bundle::kTypeDirectory, path, mode));
}

Bundle& Bundle::Link(const std::string& path, const std::string& target) {
    bundle::EntryHead head = Entry(bundle::kTypeSymlink, path, 0120777);
    head.SetTarget(target);
    return Object(head);
}

Bundle& Bundle::Object(const bundle::EntryHead& head) {
    EXPECT_TRUE(writer_.AddObject(head));
    return *this;
}

Bundle& Bundle::Data(const bundle::EntryHead& head, uint32_t declaredLength,
                     const std::string& data) {
    EXPECT_TRUE(writer_.AddDataPart(head, declaredLength, data.data(), data.size()));
    return *this;
}

Bundle& Bundle::Bytes(const std::string& bytes) {
    EXPECT_TRUE(writer_.AddBytes(bytes.data(), bytes.size()));
    return *this;
}

std::string Bundle::Finish(const std::function<void(bundle::Head&)>& tamper) {
    // The tamper callback, when given, edits the filled-in head before it is written, so tests can
    // forge head fields.
    EXPECT_TRUE(writer_.Finish(bundle::Head::Make(1, 100), tamper));
    return path_;
}

StepRun Steps(BundleReader& reader, int (BundleReader::*step)()) {
    StepRun run;
    testing::internal::CaptureStdout();
    // The cap keeps a reader that never returns 101 or a negative error from hanging the test.
    for (int i = 0; i < 100000; ++i) {
        const int result = (reader.*step)();
        run.results.push_back(result);
        // The state is recorded after every step, including the one that ends the loop.
        run.states.push_back(reader.State());
        if (result < 0 || result == 101)
            break;
    }
    run.out = testing::internal::GetCapturedStdout();
    return run;
}

StepRun Install(BundleReader& reader, const std::string& bundle, const std::string& root) {
    reader.SetBundlePath(bundle);
    reader.SetDestinationRoot(root);
    const StepRun verify = Steps(reader, &BundleReader::VerifyStep);
    EXPECT_EQ(verify.Last(), 101) << verify.out;
    // Extraction runs even when verification failed, so its result shows how the reader refuses.
    return Steps(reader, &BundleReader::ExtractStep);
}

namespace {

void Walk(const std::string& top, const std::string& rel, std::map<std::string, std::string>* out) {
    std::vector<std::string> names;
    std::error_code ignored;
    // Iteration errors are ignored, and an unreadable folder contributes no names.
    for (const auto& e :
         std::filesystem::directory_iterator(rel.empty() ? top : top + "/" + rel, ignored)) {
        names.push_back(e.path().filename().string());
    }
    for (const std::string& name : names) {
        const std::string path = rel.empty() ? name : rel + "/" + name;
        const std::string full = top + "/" + path;
        struct stat info {};
        // lstat does not follow links, so a link to a folder is recorded as a link and never
        // walked into.
        if (::lstat(full.c_str(), &info) != 0)
            continue;
        char perms[16];
        // For example, st_mode 0100644 gives " 0644".
        std::snprintf(perms, sizeof(perms), " %04o", static_cast<unsigned>(info.st_mode & 07777));
        std::string what;
        if (S_ISDIR(info.st_mode)) {
            what = std::string("dir") + perms;
        } else if (S_ISREG(info.st_mode)) {
            what = std::string("file") + perms + " " + testsupport::ReadFile(full);
        } else if (S_ISLNK(info.st_mode)) {
            char target[4096];
            const ssize_t n = ::readlink(full.c_str(), target, sizeof(target));
            // readlink writes no terminating NUL, so only n bytes are used; a failure yields an
            // empty target.
            what = "link -> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
        } else if (S_ISFIFO(info.st_mode)) {
            what = std::string("fifo") + perms;
        } else {
            char device[64];
            // Anything not a folder, file, link or fifo is described as a device: "char" if
            // S_ISCHR, otherwise "block", such as "char 1,3 0666".
            std::snprintf(device, sizeof(device), "%s %u,%u",
                          S_ISCHR(info.st_mode) ? "char" : "block", major(info.st_rdev),
                          minor(info.st_rdev));
            what = device + std::string(perms);
        }
        (*out)[path] = what;
        if (S_ISDIR(info.st_mode))
            Walk(top, path, out);
    }
}

}  // namespace

std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    Walk(dir, "", &out);
    return out;
}

Sandbox::Sandbox() : root_(dir_ / "root") {
    UseTargetSystem();
    // The modes new files get decide which mode changes are printed.
    ::umask(022);
    testsupport::MakeDirs(root_);
    testsupport::MakeDirs(Outside() + "/sub");
    testsupport::WriteFile(Outside() + "/keep", "precious");
    ::chmod((Outside() + "/keep").c_str(), 0644);
}

std::map<std::string, std::string> Sandbox::OutsideState() const {
    std::map<std::string, std::string> all = Snapshot(dir_.Path());
    for (auto it = all.begin(); it != all.end();) {
        // Drops "root" and everything under "root/", plus the bundle file, so only the outside
        // objects remain.
        const bool inRoot = it->first == "root" || it->first.compare(0, 5, "root/") == 0;
        it = inRoot || it->first == "b.zup" ? all.erase(it) : std::next(it);
    }
    return all;
}

bool HoldsHostileBytes(const std::map<std::string, std::string>& snapshot) {
    for (const auto& [path, what] : snapshot) {
        // Only descriptions are searched, so file contents or a link target with the mark count,
        // but a path name does not.
        if (what.find("HHHH") != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace fixture
