#include "update/InstallPolicy.h"

#include <sys/stat.h>

#include <cstdio>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/RootedPath.h"
#include "update/BundleError.h"
#include "update/BundleSignature.h"

InstallPolicy::InstallPolicy(std::string root, Marker marker)
    : root_(std::move(root)), marker_(marker) {}

std::string InstallPolicy::Resolved(const std::string& folder) const {
    // Found as the device will see it once the tree is its root, as the reader finds it: a link
    // there (made by a bundle, say) never leads out of the tree.
    std::string resolved;
    if (!platform::RootedPath::Resolve(folder, true, platform::RootedPath::LinksIn(root_),
                                       &resolved))
        return std::string();  // links going round: no name to touch, every call on it fails
    return root_ + resolved;
}

std::string InstallPolicy::At(const char* relative) const {
    const std::string name(relative);
    const size_t slash = name.rfind('/');
    const std::string folder = Resolved(name.substr(0, slash));
    return folder.empty() ? folder : folder + name.substr(slash);
}

bool InstallPolicy::Exists(const char* relative) const {
    struct stat info {};
    return platform::Lstat(At(relative), &info) == 0;
}

bool InstallPolicy::Clear(const char* relative) const {
    return platform::Remove(At(relative)) == 0 || !Exists(relative);
}

bool InstallPolicy::SyncFolder() const {
    // The marker's folder holds every name of the installation. Without it (an erased NAND, an
    // empty DESTDIR) none of them is there to keep.
    const std::string marker(kMarker);
    const std::string folder = Resolved(marker.substr(0, marker.rfind('/')));
    struct stat info {};
    return platform::SyncDirectory(folder) == 0 || platform::Lstat(folder, &info) != 0;
}

bool InstallPolicy::Begin(BundleReader& reader) {
    const BundleReader::HeldName ca{kCa, kBundleCa, false};
    if (marker_ == Marker::kAsAnyFile) {
        reader.HoldBack({ca}, {kHeldMarker, kBundleMarker});
        // A CA file held back by an interrupted run belongs to that run, not to this one.
        return Clear(kBundleCa) && SyncFolder();
    }
    const bool aside = (!Exists(kMarker) || platform::Rename(At(kMarker), At(kHeldMarker)) == 0) &&
                       // What an interrupted update held back belongs to that update, not this one.
                       Clear(kBundleMarker) && Clear(kBundleCa) &&
                       // The marker must be gone from the medium before the first entry is written.
                       SyncFolder() && !Exists(kMarker);
    if (!aside) {
        std::printf("Update marker could not be set aside.\n");
        return false;
    }
    reader.HoldBack({{kMarker, kBundleMarker}, ca}, {kHeldMarker});
    return true;
}

int InstallPolicy::Finish() {
    // A CA file no bundle could be checked against would lock the display out of every update.
    if (Exists(kBundleCa) && !BundleSignature::UsableAuthority(At(kBundleCa))) {
        std::printf("CA file of the bundle is not usable.\n");
        (void)Clear(kBundleCa);  // one left behind goes when the next update begins
        return kErrorUnusableCa;
    }
    if (marker_ == Marker::kHeld && !RestoreMarker())
        return kErrorWrite;
    return PutCaInPlace() ? 0 : kErrorWrite;
}

bool InstallPolicy::RestoreMarker() {
    if (Exists(kBundleMarker)) {
        // The bundle's own marker replaces the one set aside; the rename stays the last write.
        if (!Clear(kHeldMarker) || platform::Rename(At(kBundleMarker), At(kMarker)) != 0)
            return false;
    } else if (Exists(kHeldMarker)) {
        if (platform::Rename(At(kHeldMarker), At(kMarker)) != 0)
            return false;
    }
    // Until the folder is on the medium the update is not complete.
    return SyncFolder();
}

bool InstallPolicy::PutCaInPlace() {
    if (!Exists(kBundleCa))
        return true;
    return platform::Rename(At(kBundleCa), At(kCa)) == 0 && SyncFolder();
}
