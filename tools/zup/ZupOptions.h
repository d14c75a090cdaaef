#pragma once

#include <cstdint>
#include <string>

namespace zup {

enum class Command { kNone, kHelp, kVersion, kCreate, kList, kInfo, kVerify, kExtract, kSign };

struct Options {
    Command command = Command::kNone;
    // all: no progress bar and no reader lines, only errors
    bool quiet = false;
    // create
    std::string output;
    std::string rootDir;
    uint16_t bundleType = 1;
    uint16_t contentVersion = 100;
    bool lzo = true;
    uint32_t largeThreshold = 16u * 1024 * 1024;
    std::string deviceTable;  // makedevs format: nodes and modes added to ROOT
    // list, info, verify, extract
    std::string bundle;
    std::string destDir;
    // list, info: one JSON object on standard output
    bool json = false;
    // info, verify, extract: the CA file a signature must lead to (empty: no signature is checked)
    std::string ca;
    // extract: nodes that cannot be made (no root) are not a failure
    bool skipNodes = false;
    // sign
    std::string cert;
    std::string key;
    std::string chain;
};

// Parses the command line; on a usage error returns false with a one-line reason in error.
// Options may come anywhere after the command, "--name=value" as "--name value"; "--" ends them.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

}  // namespace zup
