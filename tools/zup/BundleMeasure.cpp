/*
 * Reads the bundle from start to end in 8 KiB chunks, feeding each chunk to SHA-256 and counting
 * its bytes, to give the digest and size that a signature covers.
 */
#include "tools/zup/BundleMeasure.h"

#include <vector>

#include "file/FileC.h"
#include "update/Sha256.h"

namespace zup {

bool MeasureBundle(const std::string& bundle, SignatureManifest* manifest) {
    file::FileC in;
    if (!in.Open(bundle, "r"))
        return false;
    Sha256 sha256;
    std::vector<uint8_t> chunk(8192);
    uint64_t size = 0;
    for (;;) {
        const int n = in.Read(chunk.data(), static_cast<int>(chunk.size()));
        if (n <= 0)
            break;
        sha256.Update(chunk.data(), static_cast<size_t>(n));
        size += static_cast<uint64_t>(n);
    }
    manifest->size = size;
    // A read that stops early leaves the count below the file's size, which makes this false.
    return in.Size() == static_cast<int64_t>(size) && sha256.Final(&manifest->sha256);
}

}  // namespace zup
