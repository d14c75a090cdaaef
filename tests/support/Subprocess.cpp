/*
 * Starts programs with posix_spawnp, feeds them input, and gathers stdout and stderr into a
 * ProcessResult. Program commands are prefixed with the words of TOVRASK_TEST_EMULATOR and name a
 * file in TOVRASK_BIN_DIR. RunCommandCutWhen polls the three pipes in one loop. An optional cut
 * predicate is checked on new stdout and every 5 ms. When it holds, the child is either killed or,
 * when act is given, stopped, drained, shown to act and resumed. Stdout can be a raw
 * pseudo-terminal instead of a pipe.
 */
#include "tests/support/Subprocess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <termios.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace testsupport {

namespace {

// Splits on whitespace and drops any word that is exactly ";". An empty value gives no words, so
// the program runs directly.
std::vector<std::string> EmulatorWords() {
    std::vector<std::string> words;
    std::istringstream in(TOVRASK_TEST_EMULATOR);
    std::string w;
    while (in >> w) {
        if (w != ";")
            words.push_back(w);  // CMake lists arrive joined by ';'
    }
    return words;
}

// A pseudo-terminal as a pipe: ends[0] the side the test reads, ends[1] the child's. The terminal
// passes the bytes as written ("\n" stays "\n").
bool OpenTerminal(int ends[2]) {
    // O_CLOEXEC keeps both ends out of the child, except where dup2 places the child's end on its
    // stdout.
    ends[0] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ends[0] < 0)
        return false;
    const char* name =
        ::grantpt(ends[0]) == 0 && ::unlockpt(ends[0]) == 0 ? ::ptsname(ends[0]) : nullptr;
    ends[1] = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    termios mode{};
    if (ends[1] < 0 || ::tcgetattr(ends[1], &mode) != 0) {
        ::close(ends[0]);
        if (ends[1] >= 0)
            ::close(ends[1]);
        return false;
    }
    ::cfmakeraw(&mode);
    return ::tcsetattr(ends[1], TCSANOW, &mode) == 0;
}

}  // namespace

// Runs a command, killing it once its output satisfies cut (when given); with act, the command is
// stopped instead, act is called, and the command goes on.
static ProcessResult RunCommandCutWhen(const std::vector<std::string>& argv,
                                       const std::string& input,
                                       const std::function<bool(const std::string& out)>& cut,
                                       const std::function<void(const std::string&)>& act = nullptr,
                                       Output output = Output::kPipe);

std::string ProgramPath(const std::string& name) {
    return std::string(TOVRASK_BIN_DIR) + "/" + name;
}

ProcessResult RunCommand(const std::vector<std::string>& argv, const std::string& input) {
    return RunCommandCutWhen(argv, input, nullptr);
}

static ProcessResult RunCommandCutWhen(const std::vector<std::string>& argv,
                                       const std::string& input,
                                       const std::function<bool(const std::string& out)>& cut,
                                       const std::function<void(const std::string&)>& act,
                                       Output output) {
    ProcessResult result;
    int out[2], err[2], in[2];
    const bool outOpened = output == Output::kTerminal ? OpenTerminal(out) : ::pipe(out) == 0;
    if (!outOpened || ::pipe(err) != 0 || ::pipe(in) != 0)
        return result;
    // posix_spawn: no copy of the test's address space for a child that only execs.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the read end of in as 0 and the write ends of out and err as 1 and 2. Actions
    // run in the order added, so all six originals are closed only after the dup2s.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = -1;
    // posix_spawnp looks args[0] up on PATH. On failure every descriptor is closed and 127 is
    // reported, as a shell does for a missing command.
    const int spawned = ::posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            ::close(fd);
        result.status = 127;
        return result;
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The child must not see our end of its input once everything is written.
    ::signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    // Empty input closes the child's stdin at once, so its first read sees end of file.
    if (input.empty())
        ::close(in[1]);
    bool inputOpen = !input.empty();
    bool outOpen = true, errOpen = true, killed = false;
    char buffer[65536];
    int status = 0;
    bool reaped = false;  // it ended before it could be stopped
    // killed is set on either path, so the cut is never checked again and poll goes back to
    // waiting without a limit.
    const auto cutNow = [&] {
        if (act) {
            ::kill(child, SIGSTOP);
            // Stopped for sure, and all it printed until then read: act knows how far it got.
            while (::waitpid(child, &status, WUNTRACED) < 0 && errno == EINTR) {
            }
            // If the child ended instead of stopping, this waitpid has already reaped it, and the
            // final wait below must be skipped.
            reaped = !WIFSTOPPED(status);
            // A timeout of 0 reads only what is already waiting, so the loop ends once the pipe is
            // empty.
            for (pollfd ready{out[0], POLLIN, 0}; ::poll(&ready, 1, 0) == 1;) {
                const ssize_t r = ::read(out[0], buffer, sizeof(buffer));
                if (r <= 0)
                    break;
                result.out.append(buffer, static_cast<size_t>(r));
            }
            act(result.out);
            ::kill(child, SIGCONT);
        } else {
            ::kill(child, SIGKILL);
        }
        killed = true;
    };
    // The loop ends when stdout and stderr both reach end of file, which happens once every copy
    // of their write ends is closed.
    while (outOpen || errOpen) {
        pollfd fds[3];
        int n = 0;
        if (outOpen)
            fds[n++] = {out[0], POLLIN, 0};
        if (errOpen)
            fds[n++] = {err[0], POLLIN, 0};
        if (inputOpen)
            fds[n++] = {in[1], POLLOUT, 0};
        // A cut may wait for time to pass as well as for output.
        const int ready = ::poll(fds, static_cast<nfds_t>(n), cut && !killed ? 5 : -1);
        // A poll timeout means no output came, so cut gets a chance to trigger on elapsed time
        // alone. Without a cut, poll waits forever and never returns 0.
        if (ready == 0 && cut(result.out))
            cutNow();
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0)
                continue;
            // Writes as much as the pipe accepts. A write error, for example EPIPE now that
            // SIGPIPE is ignored, drops the rest of the input.
            if (fds[i].fd == in[1]) {
                const ssize_t w = ::write(in[1], input.data() + written, input.size() - written);
                if (w > 0)
                    written += static_cast<size_t>(w);
                if (w < 0 || written == input.size()) {
                    ::close(in[1]);
                    inputOpen = false;
                }
                continue;
            }
            const ssize_t r = ::read(fds[i].fd, buffer, sizeof(buffer));
            // A read of 0 or an error ends that stream and removes it from the next poll.
            if (r <= 0) {
                ::close(fds[i].fd);
                (fds[i].fd == out[0] ? outOpen : errOpen) = false;
            } else {
                (fds[i].fd == out[0] ? result.out : result.err)
                    .append(buffer, static_cast<size_t>(r));
                // The cut is checked only when stdout grows, never on stderr.
                if (cut && !killed && fds[i].fd == out[0] && cut(result.out))
                    cutNow();
            }
        }
    }
    if (inputOpen)
        ::close(in[1]);
    // Retries waitpid across EINTR, unless cutNow already reaped the child.
    while (!reaped && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal reports 128 plus the signal number, as shells do; SIGKILL gives
    // 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::vector<std::string> ProgramCommand(const std::string& name,
                                        const std::vector<std::string>& args) {
    // Emulator words come first, then the program's full path, then its arguments.
    std::vector<std::string> argv = EmulatorWords();
    argv.push_back(ProgramPath(name));
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

ProcessResult RunProgram(const std::string& name, const std::vector<std::string>& args,
                         const std::string& input) {
    return RunCommand(ProgramCommand(name, args), input);
}

ProcessResult RunProgramCutWhen(const std::string& name, const std::vector<std::string>& args,
                                const std::function<bool(const std::string& out)>& cut) {
    // There is no input, so the child's stdin is closed at once.
    return RunCommandCutWhen(ProgramCommand(name, args), "", cut);
}

ProcessResult RunProgramPausedWhen(const std::string& name, const std::vector<std::string>& args,
                                   const std::function<bool(const std::string& out)>& when,
                                   const std::function<void(const std::string& out)>& act,
                                   Output output) {
    // Unlike RunProgramCutWhen, this passes act, so the child is paused rather than killed, and it
    // can use the terminal for its output.
    return RunCommandCutWhen(ProgramCommand(name, args), "", when, act, output);
}

}  // namespace testsupport
