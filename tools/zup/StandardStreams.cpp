#include "tools/zup/StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zup {

namespace {

// The reason the first failed flush of standard output gave: the C library forgets it.
int outputError = 0;

// 0 when everything written to the stream reached its file; else the reason (-1 when the C
// library no longer tells it: an earlier write failed and there was nothing left to write).
int Unwritten(FILE* stream) {
    errno = 0;
    const bool flushed = std::fflush(stream) == 0;
    if (flushed && !std::ferror(stream))
        return 0;
    return errno != 0 ? errno : -1;
}

}  // namespace

void FlushOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 && outputError == 0)
        outputError = errno;
}

bool FinishStandardStreams() {
    int out = Unwritten(stdout);
    if (out < 0 && outputError != 0)
        out = outputError;
    if (out > 0)
        std::fprintf(stderr, "zup: write error: standard output: %s\n", std::strerror(out));
    else if (out < 0)
        std::fprintf(stderr, "zup: write error: standard output\n");
    const int err = Unwritten(stderr);
    return out == 0 && err == 0;
}

}  // namespace zup
