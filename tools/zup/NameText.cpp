/*
 * Renders bundle names, which are arbitrary bytes, for text and JSON output. IsUtf8 borrows the
 * JSON library's UTF-8 check. QuotedName keeps a name bare unless NeedsQuotes finds it ambiguous,
 * and otherwise writes it as $'...' with escapes. PutName stores a name as a JSON string, or as
 * Hex's lower-case digits under key + "_hex" when it is not UTF-8.
 */
#include "tools/zup/NameText.h"

#include <cstdio>

namespace zup {

namespace {

bool NeedsQuotes(const std::string& name, bool utf8) {
    // Each of these makes a bare name ambiguous on a line: an empty name, edge spaces that a
    // reader would lose, the " -> " separator, or a name that already opens like $'...'.
    if (!utf8 || name.empty() || name.front() == ' ' || name.back() == ' ' ||
        name.find(" -> ") != std::string::npos || name.rfind("$'", 0) == 0) {
        return true;
    }
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '\\' || c == '\'')
            return true;
    }
    return false;
}

}  // namespace

bool IsUtf8(const std::string& text) {
    try {
        // The library refuses to write invalid UTF-8: its check is the one we want.
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

std::string QuotedName(const std::string& name) {
    const bool utf8 = IsUtf8(name);
    if (!NeedsQuotes(name, utf8))
        return name;
    std::string quoted = "$'";
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (byte < 0x20 || byte == 0x7f || (byte >= 0x80 && !utf8)) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string Hex(const void* data, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    std::string text;
    for (size_t i = 0; i < length; ++i) {
        // High nibble first, so 0xa5 gives "a5".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

void PutName(nlohmann::ordered_json* object, const std::string& key, const std::string& name) {
    if (IsUtf8(name)) {
        (*object)[key] = name;
    } else {
        (*object)[key + "_hex"] = Hex(name.data(), name.size());
    }
}

}  // namespace zup
