// zup: makes, lists, verifies and installs update bundles on a workstation, with the same reader
// the device runs.
#include <cstdio>
#include <string>

#include "platform/TargetSystem.h"
#include "tools/zup/CommandTable.h"
#include "tools/zup/StandardStreams.h"
#include "tools/zup/ZupOptions.h"

#ifndef TOVRASK_VERSION
#define TOVRASK_VERSION "unknown"
#endif

namespace {

// Usage errors exit with status 2 after printing the reason and the short usage. Help and version
// are answered here without a command entry. Any other command runs its table entry, and that
// entry's return value is the exit status.
int Run(int argc, char** argv) {
    platform::Install(new platform::TargetSystem());
    zup::Options options;
    std::string error;
    if (!zup::ParseOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "zup: %s\n%s", error.c_str(), zup::ShortUsage().c_str());
        return 2;
    }
    switch (options.command) {
        case zup::Command::kHelp:
            std::fputs(zup::FullUsage().c_str(), stdout);
            return 0;
        case zup::Command::kVersion:
            std::printf("zup %s\n", TOVRASK_VERSION);
            return 0;
        default:
            break;
    }
    const zup::CommandEntry* entry = zup::FindCommand(options.command);
    return entry != nullptr ? entry->run(options) : 2;
}

}  // namespace

// If the standard streams fail to finish, a successful run becomes status 1, but an earlier
// nonzero status is kept as it was.
int main(int argc, char** argv) {
    const int status = Run(argc, argv);
    if (!zup::FinishStandardStreams())
        return status == 0 ? 1 : status;
    return status;
}
