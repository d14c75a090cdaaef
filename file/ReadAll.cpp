/*
 * Both readers open through FileC and share one loop. It fills a buffer of limit + 1 bytes until
 * the stream returns nothing, then shrinks the buffer to what arrived.
 */
#include "file/ReadAll.h"

#include "file/FileC.h"

namespace file {

namespace {

bool ReadOpened(FileC& in, size_t limit, std::string* contents) {
    contents->assign(limit + 1, '\0');
    size_t got = 0;
    while (got < contents->size()) {
        const int n = in.Read(&(*contents)[got], static_cast<int>(contents->size() - got));
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // With limit 10 and a 25-byte file, 11 bytes stay, one over the limit.
    contents->resize(got);
    return true;
}

}  // namespace

bool ReadAll(const std::string& path, size_t limit, std::string* contents) {
    FileC in;
    return in.Open(path, "r") && ReadOpened(in, limit, contents);
}

bool ReadRegularFile(const std::string& path, size_t limit, std::string* contents) {
    FileC in;
    return in.OpenRegular(path) && ReadOpened(in, limit, contents);
}

}  // namespace file
