#include "tools/zup/ProgressBar.h"

#include <unistd.h>

#include <cstdio>

#include "tools/zup/StandardStreams.h"

namespace zup {

namespace {
constexpr int kWidth = 40;
}

ProgressBar::ProgressBar(const char* label, bool wanted)
    : label_(label), enabled_(wanted && ::isatty(2) == 1) {}

ProgressBar::~ProgressBar() {
    if (drawn_)
        std::fputc('\n', stderr);
}

void ProgressBar::Show(int percent) {
    if (!enabled_ || (drawn_ && percent == last_) || percent < 0 || percent > 100)
        return;
    last_ = percent;
    // The lines printed so far come first.
    FlushOutput();
    char bar[kWidth + 1];
    const int filled = percent * kWidth / 100;
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r%-8s [%s] %3d%%", label_, bar, percent);
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::Clear() {
    if (!drawn_)
        return;
    // Back to the start of the line, which is then erased (ECMA-48 EL).
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace zup
