#pragma once

#include <string>

namespace zup {

// Prints one line per entry of a bundle, or with json one object {"entries": [...]}; returns
// the exit status.
int List(const std::string& bundle, bool json);

}  // namespace zup
