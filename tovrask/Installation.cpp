#include "tovrask/Installation.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "file/FileC.h"
#include "file/ReadAll.h"
#include "file/ReplacingFile.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "update/BundleError.h"
#include "update/InstallPolicy.h"

namespace tovrask {

namespace {

constexpr mode_t kBootFolderMode = 0750;

// "igep.ini" is the text of "igep.pub" followed by that of "igep.pri", copied line by line
// through a 1024-byte buffer. False when "igep.pub" cannot be read.
bool ComposeBootConfig(const std::string& boot, std::string* text) {
    file::FileC part;
    char line[1024];
    for (const char* name : {"igep.pub", "igep.pri"}) {
        if (!part.Open(boot + name, "r"))
            return std::strcmp(name, "igep.pri") == 0;
        while (part.ReadLine(line, sizeof(line)) != nullptr)
            text->append(line, std::strlen(line));
    }
    return true;
}

bool FileHolds(const std::string& path, const std::string& text) {
    std::string contents;
    return file::ReadAll(path, text.size(), &contents) && contents == text;
}

}  // namespace

Installation::Installation(BundleReader& reader, MountEntry& nand, MountEntry& boot)
    : reader_(reader), nand_(nand), boot_(boot) {}

std::string Installation::Authority() {
    signatureChecked_ = HoldsCa();
    return signatureChecked_ ? CaPath() : std::string();
}

std::string Installation::CaPath() const {
    return InstallPolicy(nand_.directory).At(InstallPolicy::kCa);
}

bool Installation::HoldsCa() const {
    struct stat info {};
    return platform::Lstat(CaPath(), &info) == 0;
}

bool Installation::CaUnseenAtVerify() {
    // The installation mounts the NAND if it was not mounted when the bundle was verified (a
    // mount that failed at start-up, say); a CA file on it then still refuses the bundle.
    return !signatureChecked_ && HoldsCa();
}

bool Installation::Begin() {
    error_ = 0;
    // Installing into a bare mount point would write onto the running system.
    const char* nand = nand_.Mount();
    if (nand == nullptr)
        return false;
    if (CaUnseenAtVerify()) {
        // The bundle's signature was never checked: it is refused as one that failed its check.
        std::printf("Signature error: CA found after verification.\n");
        error_ = kErrorSignature;
        return false;
    }
    return MountBoot() && InstallPolicy(nand).Begin(reader_);
}

bool Installation::MountBoot() {
    const std::string& folder = boot_.directory;
    struct stat info {};
    const bool made = platform::Stat(folder, &info) != 0;
    if (made) {
        std::printf("Mount folder does not exist, creating.\n");
        (void)platform::MakeDirectory(folder, kBootFolderMode);  // the mount below tells
    }
    // Without its boot partition a kernel would land in the NAND's own folder beneath the mount
    // point, where the boot loader never looks. An update that does not start leaves the NAND
    // as it was.
    if (boot_.Mount() == nullptr) {
        if (made)
            (void)platform::Remove(folder);  // an empty folder left behind changes nothing
        return false;
    }
    return true;
}

bool Installation::Finish() {
    error_ = 0;
    const char* nand = nand_.Mount();
    const char* boot = nand != nullptr ? boot_.Mount() : nullptr;
    bool done = boot != nullptr && UpdateBootKeys(boot);
    if (done) {
        // Everything the update wrote is on the media before the marker says it is complete.
        platform::Current().Sync();
        const int code = InstallPolicy(nand).Finish();
        error_ = code == kErrorUnusableCa ? code : 0;
        done = code == 0;
    }
    boot_.Unmount();
    nand_.Unmount();
    return done;
}

bool Installation::UpdateBootKeys(const std::string& boot) {
    // A new public key rewrites the configuration. So does a key found unchanged whose
    // configuration does not match it yet: an earlier run wrote the key and was cut before this.
    const bool written = reader_.WasExtracted("boot/igep.pub");
    if (!written && !reader_.HasInPlace("boot/igep.pub"))
        return true;
    std::string text;
    // Without a readable public key the configuration is kept: an emptied igep.ini would leave
    // the device without its boot configuration.
    const bool composed = ComposeBootConfig(boot, &text);
    const std::string ini = boot + "igep.ini";
    if (!written && (!composed || FileHolds(ini, text)))
        return true;
    std::printf("igep.pub has changed.\n");
    if (!composed)
        return true;
    file::ReplacingFile out;
    const int n = static_cast<int>(text.size());
    if (!out.Open(ini) || out.Write(text.data(), n) != n)
        return false;
    return out.Commit();
}

bool Installation::WroteKernel() const {
    return reader_.WasExtracted("boot/zImage") || reader_.WasExtracted("boot/uImage");
}

}  // namespace tovrask
