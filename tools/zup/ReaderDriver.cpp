#include "tools/zup/ReaderDriver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/FileSystem.h"
#include "tools/zup/EntryScanner.h"
#include "tools/zup/ProgressBar.h"
#include "tools/zup/StandardStreams.h"
#include "update/BundleReader.h"
#include "update/DeviceNumber.h"
#include "update/InstallPolicy.h"

namespace zup {

namespace {

// One step after the other until done (101) or failed; returns the exit status.
int RunSteps(BundleReader& reader, int (BundleReader::*step)(), const char* label,
             const std::string& bundle, bool quiet) {
    int result = 0;
    {
        ProgressBar bar(label, !quiet);
        while (result >= 0 && result != 101) {
            // The reader's lines never run into the bar.
            bar.Clear();
            result = (reader.*step)();
            bar.Show(result);
        }
    }
    if (result == 101)
        return 0;
    FlushOutput();
    std::fprintf(stderr, "zup: %s: %s failed (%d)\n", bundle.c_str(), label, result);
    // The device's line says what failed; a workstation also wants the library's why.
    if (!reader.SignatureReason().empty())
        std::fprintf(stderr, "zup: %s: %s\n", bundle.c_str(), reader.SignatureReason().c_str());
    return 1;
}

// The installation's own steps around the extraction, as the device makes them; the marker is
// a file like any other in a tree that no boot reads.
int Install(BundleReader& reader, const std::string& bundle, const std::string& root, bool quiet) {
    InstallPolicy policy(root, InstallPolicy::Marker::kAsAnyFile);
    if (!policy.Begin(reader)) {
        FlushOutput();
        std::fprintf(stderr, "zup: %s: a held CA file cannot be removed\n", root.c_str());
        return 1;
    }
    if (RunSteps(reader, &BundleReader::ExtractStep, "extract", bundle, quiet) != 0)
        return 1;
    const int code = policy.Finish();
    if (code == 0)
        return 0;
    FlushOutput();
    std::fprintf(stderr, "zup: %s: extract failed (%d)\n", bundle.c_str(), code);
    std::fprintf(stderr, "zup: %s: %s\n", bundle.c_str(), BundleReader::ErrorText(code));
    return 1;
}

// -q: the reader's lines go nowhere; its failures still end in zup's line on standard error.
void SilenceReader(bool quiet) {
    if (quiet && std::freopen("/dev/null", "w", stdout) == nullptr)
        std::fprintf(stderr, "zup: /dev/null: %s\n", std::strerror(errno));
}

int VerifyWith(BundleReader& reader, const std::string& bundle, const std::string& ca, bool quiet) {
    reader.SetSignatureAuthority(ca);
    reader.SetBundlePath(bundle);
    return RunSteps(reader, &BundleReader::VerifyStep, "verify", bundle, quiet);
}

// The nodes and FIFOs of the bundle missing from root after extraction, each reported.
bool NodesMade(const std::string& bundle, const std::string& root) {
    EntryScanner scanner;
    if (!scanner.Open(bundle))
        return false;
    bool made = true;
    bundle::EntryHead entry;
    while (scanner.Next(&entry) == EntryScanner::Step::kEntry) {
        const bool device =
            entry.type == bundle::kTypeCharDevice || entry.type == bundle::kTypeBlockDevice;
        if (!device && entry.type != bundle::kTypeFifo)
            continue;
        const std::string path = root + "/" + entry.Path();
        const mode_t type = entry.type == bundle::kTypeCharDevice    ? S_IFCHR
                            : entry.type == bundle::kTypeBlockDevice ? S_IFBLK
                                                                     : S_IFIFO;
        struct stat info {};
        if (platform::Lstat(path, &info) == 0 && (info.st_mode & S_IFMT) == type &&
            (!device || info.st_rdev == MakeDeviceNumber(entry.major, entry.minor))) {
            continue;
        }
        made = false;
        FlushOutput();
        std::fprintf(stderr, "zup: %s: %s not made%s\n", path.c_str(),
                     device ? "device node" : "FIFO",
                     ::geteuid() != 0 ? " (making nodes needs root; see --skip-nodes)" : "");
    }
    return made;
}

}  // namespace

int Verify(const std::string& bundle, const std::string& ca, bool quiet) {
    SilenceReader(quiet);
    BundleReader reader(0);
    return VerifyWith(reader, bundle, ca, quiet);
}

int Extract(const std::string& bundle, const std::string& destDir, const std::string& ca,
            ExtractFlags flags) {
    struct stat info {};
    if (platform::Stat(destDir, &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "zup: %s: not a directory\n", destDir.c_str());
        return 1;
    }
    std::string root = destDir;
    if (root[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof(cwd)) == nullptr) {
            std::fprintf(stderr, "zup: cannot tell the current directory\n");
            return 1;
        }
        root = std::string(cwd) + "/" + root;
    }
    SilenceReader(flags.quiet);
    BundleReader reader(0);
    reader.SetDestinationRoot(root);
    // A tree made with cp -al shares its files with another: a mode change must not reach it.
    reader.SetCopyLinkedFiles(true);
    if (VerifyWith(reader, bundle, ca, flags.quiet) != 0)
        return 1;
    if (Install(reader, bundle, root, flags.quiet) != 0)
        return 1;
    return NodesMade(bundle, root) || flags.skipNodes ? 0 : 1;
}

}  // namespace zup
