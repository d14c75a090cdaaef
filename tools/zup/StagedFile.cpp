/*
 * Writes a file under a hidden temporary name in the folder of its final path. On Commit the file
 * is synced, renamed over the final path, and the folder is synced. Create must come first, and
 * the caller writes the contents to TemporaryPath. Until Commit's rename succeeds, the destructor
 * removes the temporary file.
 */
#include "tools/zup/StagedFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "file/FileC.h"
#include "platform/FileSystem.h"

namespace zup {

namespace {

std::string Reason(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/x" gives "/", and "x" gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t CurrentUmask() {
    // The umask can only be read by setting it, so it is set and then restored at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

}  // namespace

StagedFile::~StagedFile() {
    if (!temporary_.empty() && !committed_)
        (void)platform::Unlink(temporary_);  // our own staging name; nothing else to do
}

bool StagedFile::Create(const std::string& path, std::string* error) {
    final_ = path;
    // A new file gets the modes any new file gets; a replaced one keeps its own.
    mode_t mode = 0666 & ~CurrentUmask();
    struct stat info {};
    if (platform::Lstat(path, &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            // The link is resolved so that the rename replaces the file it points to and leaves
            // the link itself in place.
            char* resolved = ::realpath(path.c_str(), nullptr);
            if (resolved == nullptr) {
                *error = Reason(path, errno);
                return false;
            }
            final_ = resolved;
            std::free(resolved);
            if (platform::Stat(final_, &info) != 0) {
                *error = Reason(path, errno);
                return false;
            }
        }
        if (!S_ISREG(info.st_mode)) {
            *error = path + ": exists and is not a regular file";
            return false;
        }
        // A replaced file keeps its permission bits, including the setuid, setgid and sticky bits.
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        *error = Reason(path, errno);
        return false;
    }
    const size_t slash = final_.rfind('/');
    const std::string name = slash == std::string::npos ? final_ : final_.substr(slash + 1);
    // For example, "/etc/app.conf" gives "/etc/.app.conf.XXXXXX". Keeping the name in the same
    // folder keeps the later rename within one file system.
    const std::string pattern =
        (slash == std::string::npos ? "" : final_.substr(0, slash + 1)) + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        *error = Reason(FolderOf(final_), errno);
        return false;
    }
    temporary_ = buffer.data();
    // mkstemp creates the file with mode 0600; fchmod gives it the mode chosen above. errno is
    // saved first because close may change it.
    const bool changed = ::fchmod(fd, mode) == 0;
    const int changeError = errno;
    ::close(fd);
    if (!changed) {
        *error = Reason(temporary_, changeError);
        return false;
    }
    return true;
}

bool StagedFile::Commit(std::string* error) {
    // Renamed before its contents reach the medium, a power cut could leave an empty file where
    // the old one stood.
    file::FileC written;
    if (!written.Open(temporary_, "r") || !written.Sync()) {
        *error = Reason(temporary_, errno);
        return false;
    }
    written.Close();
    if (platform::Rename(temporary_, final_) != 0) {
        *error = Reason(final_, errno);
        return false;
    }
    // After the rename the temporary name no longer exists, so the destructor must not unlink it
    // even if the folder sync below fails.
    committed_ = true;
    if (platform::SyncDirectory(FolderOf(final_)) != 0) {
        *error = Reason(FolderOf(final_), errno);
        return false;
    }
    return true;
}

}  // namespace zup
