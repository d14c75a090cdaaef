#pragma once

#include <cstddef>
#include <string>

namespace file {

// Reads a small file whole: at most limit + 1 bytes, so that a file over the limit shows as
// longer than limit. False when it cannot be opened.
[[nodiscard]] bool ReadAll(const std::string& path, size_t limit, std::string* contents);
// The same for a file whose kind is not to be trusted: false, at once, for anything but a regular
// file, a final link included (FileC::OpenRegular).
[[nodiscard]] bool ReadRegularFile(const std::string& path, size_t limit, std::string* contents);

}  // namespace file
