#pragma once

#include <string>

namespace zup {

// Prints a bundle's head, size, SHA-256 and signature (with a CA file, whether it is valid),
// as lines or with json as one object. Returns the exit status: 1 when the bundle cannot be read
// or, with a CA file, its signature is not valid.
int Info(const std::string& bundle, const std::string& ca, bool json);

}  // namespace zup
