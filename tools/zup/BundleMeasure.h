#pragma once

#include <string>

#include "update/SignatureManifest.h"

namespace zup {

// The SHA-256 and size of the bundle file as it is now; false when it cannot be read whole.
bool MeasureBundle(const std::string& bundle, SignatureManifest* manifest);

}  // namespace zup
