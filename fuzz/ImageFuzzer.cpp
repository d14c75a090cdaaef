// Arbitrary bytes as an image file (the logo a NAND carries), loaded and composited into a
// background as the boot state machine does, and drawn by the engine.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gui/engine/Image.h"
#include "gui/engine/Pixmap16.h"
#include "gui/engine/ScreenEngineLpc.h"
#include "platform/TargetSystem.h"

namespace {
std::string path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout);
    // Static, so the address handed to Install stays valid for every later input.
    static platform::TargetSystem target;
    platform::Install(&target);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/fuzz-image-XXXXXX";
    // mkstemp creates a unique empty file and rewrites the XXXXXX in place, so pattern then holds
    // its name; the descriptor is not needed, since each input reopens the file by path.
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0)
        ::close(fd);
    path = pattern;
    // The lambda captures nothing, so it converts to the plain function pointer atexit expects; it
    // removes the file when the process ends.
    std::atexit([] { ::unlink(path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        // The inner scope closes the stream, so every byte is written out before Load reads the
        // file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    gui::Image logo;
    if (!logo.Load(path))
        return 0;
    // A loaded image whose pixel count differs from width times height stops the run, since the
    // drawing below indexes its pixels by width and height.
    if (static_cast<size_t>(logo.width) * logo.height != logo.pixels.size())
        __builtin_trap();
    gui::Pixmap16 background(gui::Size{80, 48});
    background.Fill(0);
    // Placed 20 pixels from the left and the bottom: a 10-pixel-high logo lands at row 48 - 10 -
    // 20 = 18, and taller logos reach negative rows.
    background.DrawImage(gui::Point(20, background.height - logo.height - 20), logo);
    std::vector<gui::Pixel> framebuffer(80 * 48);
    gui::ScreenEngineLpc engine(framebuffer.data(), 80, 48, 0);
    // Drawn at a negative x so that positions off the left edge are exercised.
    engine.DrawImage(-3, 5, logo);
    engine.DrawPixmap(0, 0, background);
    return 0;
}
