#pragma once

namespace zup {

// A progress bar on standard error, drawn only when wanted and that is a terminal. It has its
// line to itself: Clear takes it away before anything else is printed, and it ends its line when
// it goes.
class ProgressBar {
public:
    ProgressBar(const char* label, bool wanted);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    void Show(int percent);
    // Erases the bar from its line; the next Show draws it again.
    void Clear();

private:
    const char* label_;
    bool enabled_;
    bool drawn_ = false;
    int last_ = -1;
};

}  // namespace zup
