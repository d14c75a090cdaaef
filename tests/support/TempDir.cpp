/*
 * Makes a unique folder with mkdtemp under TMPDIR, or /tmp, and removes it with everything in it
 * on destruction. The small whole-file helpers report failure by their return value and never
 * throw. Before deleting, the destructor gives the owner full rights on every folder, so
 * remove_all can reach entries inside folders a fixture made read-only.
 */
#include "tests/support/TempDir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp replaces the six trailing X characters in place, so pattern must stay writable; if
    // it fails, path_ stays empty and the destructor does nothing.
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/tovrask-test-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr)
        path_ = pattern;
}

TempDir::~TempDir() {
    if (path_.empty())
        return;
    std::error_code ignored;
    // Fixtures may leave folders without write permission behind.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    // Every error goes into the error_code instead of being thrown, so an unreadable entry cannot
    // make the destructor throw.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Symlinked folders are skipped, so the walk changes no permissions outside the temporary
        // folder.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(path_, ignored);
}

bool WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    return static_cast<bool>(out);
}

bool OverwriteFile(const std::string& path, long offset, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (f == nullptr)
        return false;
    // A failed seek or a short write gives false; fclose still runs either way, and its own
    // failure also gives false, since buffered bytes may only reach the file there.
    const bool written = std::fseek(f, offset, SEEK_SET) == 0 &&
                         std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    // A missing file and an empty file both come back as an empty string.
    all << in.rdbuf();
    return all.str();
}

bool MakeDirs(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    // Success is judged by the end state, so a folder that already existed counts as made.
    return std::filesystem::is_directory(path, ignored);
}

bool Exists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a dangling symlink still counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace testsupport
