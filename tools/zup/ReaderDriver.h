#pragma once

#include <string>

namespace zup {

struct ExtractFlags {
    bool quiet = false;      // no progress bar and no reader lines
    bool skipNodes = false;  // nodes that cannot be made are no failure
};

// Runs the device's reader over a bundle, step by step. Both return the exit status.
// With a CA file, the bundle's signature is checked too, as on a display that holds it.
int Verify(const std::string& bundle, const std::string& ca, bool quiet);
// A device node or FIFO of the bundle that is not in DESTDIR afterwards (making one needs root)
// is reported on a line of its own and fails the command, unless flags.skipNodes.
int Extract(const std::string& bundle, const std::string& destDir, const std::string& ca,
            ExtractFlags flags);

}  // namespace zup
