#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace zup {

// How list and info show the names a bundle holds, which are bytes and may hold anything.

// Whether the bytes are valid UTF-8.
bool IsUtf8(const std::string& text);
// The name as it is where that is unambiguous on a line of list, else quoted as the shells' $'...'
// (a newline, a control byte, a quote, a backslash, " -> ", bytes that are not UTF-8).
std::string QuotedName(const std::string& name);
// Lower-case hex of the bytes.
std::string Hex(const void* data, size_t length);
// The name under key, or its bytes in hex under key + "_hex" when it is not valid UTF-8.
void PutName(nlohmann::ordered_json* object, const std::string& key, const std::string& name);

}  // namespace zup
