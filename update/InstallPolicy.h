#pragma once

#include <string>

#include "file/ReplacingFile.h"
#include "update/BundleReader.h"

// The names an installation keeps for itself on the root it installs onto (the NAND on the
// device, DESTDIR for zup extract), and what it does with them around the bundle reader, so that
// the device and zup install the same tree and refuse the same bundles.
//
// Before the first entry is written, in order: whatever an interrupted update left at the held
// names goes, the marker is set aside, and that is on the medium; the reader then holds back the
// bundle's marker and CA file, and refuses every entry that would reach one of these names or a
// temporary one. After a complete extraction: the bundle's CA file is checked, the marker comes
// back, and the new CA file is put in place as the very last write. A cut between the two leaves
// the new system with the old CA, which still accepts the rerun that completes the rotation.
class InstallPolicy {
public:
    // Relative to the root.
    static constexpr const char* kMarker = "etc/skip-update";
    // Where the marker waits while the update runs: that it was there is kept on the medium.
    static constexpr const char* kHeldMarker = "etc/skip-update.held";
    // Where the bundle's own marker waits until the update is complete.
    static constexpr const char* kBundleMarker = "etc/skip-update.bundle";
    static constexpr const char* kCa = "etc/zup-ca.pem";
    // Where the bundle's CA file waits until the marker is back; only a usable one gets further.
    static constexpr const char* kBundleCa = "etc/zup-ca.pem.bundle";
    // A file is written beside its name under this suffix until it is complete.
    static constexpr const char* kTemporarySuffix = file::ReplacingFile::kSuffix;

    // Whether the marker is set aside and held back: on the device, whose next boot reads it. A
    // tree on a workstation gets the bundle's marker as any other file, and its names are refused
    // all the same.
    enum class Marker { kHeld, kAsAnyFile };

    // root: the mount point or folder the bundle's paths are relative to.
    explicit InstallPolicy(std::string root, Marker marker = Marker::kHeld);

    // The writes before the first entry, in order, and the names the reader holds back and
    // refuses. False: the marker could not be set aside (its line printed); nothing of the bundle
    // has been written.
    [[nodiscard]] bool Begin(BundleReader& reader);
    // After a complete extraction, with everything it wrote on the medium. 0: the update is
    // complete. kErrorUnusableCa: the bundle's CA file is no regular file with certificates that
    // can vouch for a bundle (its line printed); it is removed, the old one stays and the marker
    // stays away. kErrorWrite: the marker or the CA file could not be put in place.
    [[nodiscard]] int Finish();

    // The path of one of the names above, its folder resolved inside the root; empty when that
    // folder cannot be resolved.
    std::string At(const char* relative) const;

private:
    // The path of a folder of the root, resolved inside it; empty when it cannot be resolved.
    std::string Resolved(const std::string& folder) const;
    bool Exists(const char* relative) const;
    // Removes what stands at the name, if anything; false when something is left.
    bool Clear(const char* relative) const;
    [[nodiscard]] bool SyncFolder() const;
    [[nodiscard]] bool RestoreMarker();
    [[nodiscard]] bool PutCaInPlace();

    std::string root_;
    Marker marker_;
};
