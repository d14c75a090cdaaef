/*
 * Lists a bundle's entries by reading their heads one at a time with EntryScanner. In line mode
 * each entry is printed as it comes; with json they are gathered into one array that is printed at
 * the end. TypeName and CompressionName turn the head's codes into words, and a symlink target or
 * device numbers are added only for the entry types they belong to. A scanner error stops the
 * listing at once with exit status 1.
 */
#include "tools/zup/BundleLister.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "tools/zup/EntryScanner.h"
#include "tools/zup/NameText.h"
#include "tools/zup/StandardStreams.h"
#include "update/BundleFormat.h"

namespace zup {

namespace {

// Flushes standard output so entries already printed come before the message on standard error.
int Broken(const std::string& bundle, const std::string& why) {
    FlushOutput();
    std::fprintf(stderr, "zup: %s: %s\n", bundle.c_str(), why.c_str());
    return 1;
}

const char* TypeName(uint8_t type) {
    switch (type) {
        case bundle::kTypeFile:
            return "file";
        case bundle::kTypePath:
            return "path";
        case bundle::kTypeSymlink:
            return "symlink";
        case bundle::kTypeCharDevice:
            return "char-device";
        case bundle::kTypeBlockDevice:
            return "block-device";
        case bundle::kTypeDirectory:
            return "directory";
        case bundle::kTypeFifo:
            return "fifo";
        case bundle::kTypeLargeFile:
            return "large-file";
        default:
            // An unknown code still shows as "file"; the raw code remains in type_code in JSON and
            // in the first column of a line.
            return "file";  // the reader takes any other type for a file
    }
}

const char* CompressionName(uint8_t compression) {
    // Any code other than stored or LZO1X shows as "unknown".
    return compression == bundle::kStored  ? "none"
           : compression == bundle::kLzo1x ? "lzo"
                                           : "unknown";
}

nlohmann::ordered_json EntryObject(const bundle::EntryHead& entry) {
    nlohmann::ordered_json object;
    PutName(&object, "path", entry.Path());
    object["type"] = TypeName(entry.type);
    object["type_code"] = entry.type;
    object["mode"] = entry.mode;
    object["size"] = entry.size;
    object["compression"] = CompressionName(entry.compression);
    if (entry.type == bundle::kTypeSymlink)
        PutName(&object, "target", entry.Target());
    if (entry.type == bundle::kTypeCharDevice || entry.type == bundle::kTypeBlockDevice) {
        object["major"] = entry.major;
        object["minor"] = entry.minor;
    }
    return object;
}

void PrintLine(const bundle::EntryHead& entry) {
    const bool link = entry.type == bundle::kTypeSymlink;
    const bool device =
        entry.type == bundle::kTypeCharDevice || entry.type == bundle::kTypeBlockDevice;
    // Stays empty except for device nodes, so the last %s of the line adds nothing for other
    // types.
    char numbers[32] = "";
    if (device)
        std::snprintf(numbers, sizeof(numbers), " (%u,%u)", entry.major, entry.minor);
    // Example: type 1, mode 0644, size 120, LZO gives "  1 000644        120 lzo  " followed by
    // the quoted path, with " -> target" only for links.
    std::printf("%3u %06o %10u %-4s %s%s%s%s\n", entry.type, entry.mode, entry.size,
                CompressionName(entry.compression), QuotedName(entry.Path()).c_str(),
                link ? " -> " : "", link ? QuotedName(entry.Target()).c_str() : "", numbers);
}

}  // namespace

int List(const std::string& bundle, bool json) {
    EntryScanner scanner;
    if (!scanner.Open(bundle))
        return Broken(bundle, scanner.Error());
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    bundle::EntryHead entry;
    for (;;) {
        // Next either fills entry, or reports kEnd or kBroken, in which case entry is not used.
        const EntryScanner::Step step = scanner.Next(&entry);
        if (step == EntryScanner::Step::kBroken)
            return Broken(bundle, scanner.Error());
        if (step == EntryScanner::Step::kEnd)
            break;
        if (json) {
            entries.push_back(EntryObject(entry));
        } else {
            PrintLine(entry);
        }
    }
    // The JSON is written only after the last entry, so a broken bundle never yields a partial
    // object.
    if (json) {
        nlohmann::ordered_json object;
        object["entries"] = std::move(entries);
        std::printf("%s\n", object.dump(2).c_str());
    }
    return 0;
}

}  // namespace zup
