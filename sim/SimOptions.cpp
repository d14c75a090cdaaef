/*
 * Turns the simulator's command line into SimOptions. Each option is matched in turn, and those
 * that take a value consume the next argument. Numbers go through a strict base-10 parser with
 * bounds set per option. Checks that span options run only after the whole line is read, so the
 * order of options does not matter to them: --scale and --hold need --window, --root is required
 * and must be a directory, and the line length is checked against the width. A false return
 * carries the reason in error, and an empty reason means help was asked for.
 */
#include "sim/SimOptions.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Accepts only text that strtol consumes entirely as one base-10 number within [low, high]. "12"
// passes and "12x" fails on the trailing 'x'. "" fails because end stays at text, and a value
// beyond long fails because strtol sets errno to ERANGE. out is left untouched on any failure.
bool ParseInt(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high)
        return false;
    *out = v;
    return true;
}

// Splits at the first 'x': "800x480" gives 800 and 480, while "800x480x2" fails because "480x2" is
// not a whole number. Both sides must lie in 1..8192, and w and h are written only when both
// parse.
bool ParseSize(const std::string& text, int* w, int* h) {
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return false;
    long width, height;
    if (!ParseInt(text.substr(0, x).c_str(), 1, 8192, &width) ||
        !ParseInt(text.substr(x + 1).c_str(), 1, 8192, &height)) {
        return false;
    }
    *w = static_cast<int>(width);
    *h = static_cast<int>(height);
    return true;
}

}  // namespace

const char* SimOptions::Usage() {
    return "usage: tovrask-sim --root DIR [--size WxH] [--line-length BYTES] [--bpp N]\n"
           "                   [--keys SCRIPT] [--screenshot FILE.png] [--frames DIR]\n"
           "                   [--fb-fail open|fixed|variable|map] [--clock-rate R] [--timeout-ms "
           "N]\n"
           "                   [--stats] [--window [--scale N] [--hold]]\n"
           "  --window    shows the display, its keys as buttons and the last console lines in a\n"
           "              window; closing it switches the device off (status 124)\n"
           "  --scale N   window pixels per display pixel (1 to 4)\n"
           "  --hold      when the program exits, the window stays with its last picture and a\n"
           "              line such as \"exited with status 1: reboot\" until it is closed\n";
}

bool SimOptions::Parse(int argc, char** argv, std::string* error) {
    long lineLength = 0;
    bool scaleGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Help comes back as a failure with an empty reason, which a caller can tell apart from a
        // usage error.
        if (option == "--help" || option == "-h") {
            *error = "";
            return false;
        }
        if (option == "--stats") {
            stats = true;
            continue;
        }
        if (option == "--window") {
            window = true;
            continue;
        }
        if (option == "--hold") {
            hold = true;
            continue;
        }
        // Every option handled below takes a value. When it is the last argument, a name starting
        // with "--" is reported as missing its value and anything else as a stray argument.
        if (i + 1 >= argc) {
            *error = option.rfind("--", 0) == 0 ? "option " + option + " needs a value"
                                                : "unexpected argument '" + option + "'";
            return false;
        }
        // The value is consumed here, so the loop's own ++i moves past it.
        const std::string value = argv[++i];
        long number = 0;
        if (option == "--root") {
            root = value;
        } else if (option == "--size") {
            if (!ParseSize(value, &framebuffer.width, &framebuffer.height)) {
                *error = "--size takes WxH, e.g. 800x480";
                return false;
            }
        } else if (option == "--line-length") {
            if (!ParseInt(value.c_str(), 1, 1 << 16, &lineLength)) {
                *error = "--line-length takes a number of bytes";
                return false;
            }
        } else if (option == "--bpp") {
            if (!ParseInt(value.c_str(), 1, 64, &number)) {
                *error = "--bpp takes a number";
                return false;
            }
            framebuffer.bitsPerPixel = static_cast<int>(number);
        } else if (option == "--keys") {
            if (!keys.Parse(value, error))
                return false;
        } else if (option == "--screenshot") {
            screenshot = value;
        } else if (option == "--frames") {
            framebuffer.framesDir = value;
        } else if (option == "--fb-fail") {
            if (!platform::HostFramebuffer::ParseFailure(value, &framebuffer.failure)) {
                *error = "--fb-fail takes open, fixed, variable or map";
                return false;
            }
        } else if (option == "--clock-rate") {
            char* end = nullptr;
            clockRate = std::strtod(value.c_str(), &end);
            // !(clockRate >= 1e-6) also rejects NaN, which fails every comparison, and the end
            // checks reject empty or trailing text.
            if (end == value.c_str() || *end != '\0' || !(clockRate >= 1e-6) || clockRate > 1e6) {
                *error = "--clock-rate takes a number from 0.000001 to 1000000";
                return false;
            }
        } else if (option == "--timeout-ms") {
            if (!ParseInt(value.c_str(), 1, 1L << 30, &timeoutMs)) {
                *error = "--timeout-ms takes a positive number of milliseconds";
                return false;
            }
        } else if (option == "--scale") {
            if (!ParseInt(value.c_str(), 1, 4, &number)) {
                *error = "--scale takes 1, 2, 3 or 4";
                return false;
            }
            scale = static_cast<int>(number);
            scaleGiven = true;
        } else {
            *error = "unknown option " + option;
            return false;
        }
    }
    if (scaleGiven && !window) {
        *error = "--scale needs --window";
        return false;
    }
    if (hold && !window) {
        *error = "--hold needs --window";
        return false;
    }
    if (root.empty()) {
        *error = "--root DIR is required";
        return false;
    }
    struct stat info {};
    if (::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = "root " + root + " is not a directory";
        return false;
    }
    // 0 means no line length was given and skips this check. Otherwise a width of 800 needs at
    // least 1600 bytes, so 1599 fails. The width used is the final one, whichever order --size and
    // --line-length came in.
    if (lineLength != 0 && lineLength < framebuffer.width * 2) {
        *error = "--line-length must be at least width * 2";
        return false;
    }
    // Rows of 16-bit pixels start on a whole pixel.
    if (lineLength % 2 != 0) {
        *error = "--line-length must be even";
        return false;
    }
    // Fits in int because ParseInt capped it at 65536.
    framebuffer.lineLength = static_cast<int>(lineLength);
    return true;
}
