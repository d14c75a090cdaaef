/*
 * Carries out the System interface by handing each call to one of four members. Framebuffer calls
 * go to framebuffer_, time to clock_, mounting and path translation to mounts_, and shell commands
 * to shell_. The file calls then run the host's own system calls or MediumSync helpers on the
 * translated paths.
 */
#include "platform/HostSystem.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/MediumSync.h"
#include "platform/RegularFile.h"

namespace platform {

HostSystem::HostSystem(const std::string& root, const HostFramebuffer::Config& framebuffer,
                       double clockRate)
    : framebuffer_(framebuffer), clock_(clockRate), mounts_(root), shell_(mounts_) {}

// There is one fake framebuffer descriptor, so the path here and the fd arguments below are
// ignored.
int HostSystem::OpenFramebuffer(const char*) {
    return framebuffer_.Open();
}

int HostSystem::QueryFixedInfo(int, fb_fix_screeninfo* info) {
    return framebuffer_.QueryFixed(info);
}

int HostSystem::QueryVariableInfo(int, fb_var_screeninfo* info) {
    return framebuffer_.QueryVariable(info);
}

void* HostSystem::MapFramebuffer(int, size_t length) {
    return framebuffer_.Map(length);
}

void HostSystem::FramebufferWritten(int x, int y, int width, int height) {
    framebuffer_.Written(x, y, width, height);
}

void HostSystem::FramebufferFlushed() {
    framebuffer_.Flushed();
}

int HostSystem::OpenInput(const char* path) {
    // Links are followed inside the root, then the host file at that path is opened read-only.
    return ::open(mounts_.Translate(path, true).c_str(), O_RDONLY);
}

int HostSystem::QueryInputName(int fd, char* name, size_t length) {
    // EVIOCGNAME(length) asks the event device for at most length bytes of its name.
    return ::ioctl(fd, EVIOCGNAME(length), name);
}

ssize_t HostSystem::ReadInput(int fd, void* buffer, size_t length) {
    return ::read(fd, buffer, length);
}

int HostSystem::Mount(const char* source, const char* target, const char*, unsigned long,
                      const void*) {
    // File-system type, flags and data are ignored, since every mount binds a folder.
    return mounts_.Mount(source, target);
}

int HostSystem::Unmount(const char* target) {
    return mounts_.Unmount(target);
}

int HostSystem::Shell(const char* command) {
    return shell_.Run(command);
}

timespec HostSystem::MonotonicNow() {
    return clock_.Now();
}

std::string HostSystem::Translate(const std::string& path, bool followFinal) {
    return mounts_.Translate(path, followFinal);
}

FILE* HostSystem::OpenStream(const char* path, const char* mode) {
    FILE* stream = std::fopen(mounts_.Translate(path, true).c_str(), mode);
    // Recorded under its device path, so that unmounting the medium it lies on fails with EBUSY
    // until CloseStream.
    if (stream != nullptr)
        mounts_.StreamOpened(stream, path);
    return stream;
}

FILE* HostSystem::OpenRegularStream(const char* path) {
    // The final link is not followed in the translation, so OpenRegularNoFollow receives the link
    // itself.
    FILE* stream = OpenRegularNoFollow(mounts_.Translate(path, false).c_str());
    if (stream != nullptr)
        mounts_.StreamOpened(stream, path);
    return stream;
}

int HostSystem::CloseStream(FILE* stream) {
    // The stream is forgotten before fclose, so even a failing close leaves the medium free to
    // unmount.
    mounts_.StreamClosed(stream);
    return std::fclose(stream);
}

int HostSystem::SyncStream(FILE* stream) {
    return SyncStreamData(stream);
}

int HostSystem::StartWriteBack(FILE* stream) {
    return StartStreamWriteBack(stream);
}

int HostSystem::SyncFileSystem(const char* path) {
    return SyncFileSystemOf(mounts_.Translate(path, true).c_str());
}

bool HostSystem::IsFatFileSystem(const char* path) {
    return IsOnFat(mounts_.Translate(path, true).c_str());
}

int HostSystem::Rename(const char* from, const char* to) {
    // Neither name follows a final link, so a link is renamed itself.
    return std::rename(mounts_.Translate(from, false).c_str(),
                       mounts_.Translate(to, false).c_str());
}

int HostSystem::SyncDirectory(const char* path) {
    return SyncDirectoryEntries(mounts_.Translate(path, true).c_str());
}

}  // namespace platform
