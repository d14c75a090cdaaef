/*
 * Points descriptor 1 at a pipe and runs a pump thread that copies each chunk on to the saved
 * original stdout. Under lock_, the pump then appends the chunk to seen_ for WaitFor and cuts it
 * into lines for LastLine and LastLines. Start must come first. Finish puts descriptor 1 back,
 * after which the pump reads end of file, sets ended_ and waiting callers return false.
 */
#include "sim/ConsoleRelay.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

bool ConsoleRelay::Start() {
    int ends[2];
    if (::pipe(ends) != 0)
        return false;
    // Flushed first so output buffered before the switch still reaches the real stdout.
    std::fflush(stdout);
    original_ = ::dup(1);
    if (original_ < 0 || ::dup2(ends[1], 1) < 0)
        return false;
    ::close(ends[1]);
    readEnd_ = ends[0];
    pump_ = std::thread([this] { Pump(); });
    return true;
}

void ConsoleRelay::Pump() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(readEnd_, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Passes the whole chunk on; if a write fails, the rest is dropped from stdout but still
        // recorded below.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(original_, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                break;
            done += w;
        }
        std::lock_guard<std::mutex> hold(lock_);
        seen_.append(buffer, static_cast<size_t>(n));
        NoteLines(buffer, static_cast<size_t>(n));
        changed_.notify_all();
    }
    std::lock_guard<std::mutex> hold(lock_);
    ended_ = true;
    changed_.notify_all();
}

void ConsoleRelay::NoteLines(const char* data, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (data[i] != '\n') {
            // A runaway line without an end must not grow without bound.
            if (partial_.size() < 4096)
                partial_ += data[i];
            continue;
        }
        // Only lines holding more than spaces, tabs and carriage returns are kept, at most
        // kKeptLines of them, oldest dropped first.
        if (partial_.find_first_not_of(" \t\r") != std::string::npos) {
            lastLines_.push_back(partial_);
            if (lastLines_.size() > kKeptLines)
                lastLines_.pop_front();
        }
        partial_.clear();
    }
}

std::string ConsoleRelay::LastLine() {
    std::lock_guard<std::mutex> hold(lock_);
    return lastLines_.empty() ? std::string() : lastLines_.back();
}

std::vector<std::string> ConsoleRelay::LastLines() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::vector<std::string>(lastLines_.begin(), lastLines_.end());
}

bool ConsoleRelay::WaitFor(const std::string& text) {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        const size_t at = seen_.find(text);
        if (at != std::string::npos) {
            // Erasing through the match means each printing of the text satisfies one wait, and
            // the next wait matches only later output.
            seen_.erase(0, at + text.size());
            return true;
        }
        if (ended_)
            return false;
        changed_.wait(hold);
    }
}

void ConsoleRelay::Finish() {
    std::lock_guard<std::mutex> once(finishLock_);
    if (finished_ || original_ < 0)
        return;
    finished_ = true;
    std::fflush(stdout);
    // Closing our descriptor 1 ends the pipe (children of the shell have ended by now), so the
    // pump passes the rest on and stops.
    ::dup2(original_, 1);
    if (pump_.joinable())
        pump_.join();
}
