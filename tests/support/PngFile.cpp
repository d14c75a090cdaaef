/*
 * Reads a PNG through libpng's simplified API into packed 8-bit RGB bytes, and returns one pixel
 * as 0xRRGGBB.
 */
#include "tests/support/PngFile.h"

#include <png.h>

#include <cstring>

namespace testsupport {

bool PngFile::Load(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE uses the format just set, so the buffer gets width × height × 3 bytes.
    rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows are packed with no gap.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

uint32_t PngFile::At(int x, int y) const {
    // Three bytes a pixel, with rows width × 3 bytes apart.
    const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

}  // namespace testsupport
