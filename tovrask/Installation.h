#pragma once

#include <string>

#include "tovrask/MountEntry.h"
#include "update/BundleReader.h"

namespace tovrask {

// What an update must do around the bundle reader so that it either completes or leaves the
// device where the next boot shows "Boot options": the CA file the bundle is checked against,
// the media it installs onto, the marker and the CA file the bundle brings (InstallPolicy), the
// boot configuration and the reboot decision.
//
// The marker: before the first entry is written, "/etc/skip-update" is renamed to
// "/etc/skip-update.held" (the NAND keeps the fact that it was there), and a marker the bundle
// carries is installed as "/etc/skip-update.bundle". Only when the extraction and the boot
// configuration are complete does one of them become "/etc/skip-update" again; a new CA file
// follows it as the update's last write. A cut anywhere before leaves no marker, and rerunning
// the bundle converges.
class Installation {
public:
    Installation(BundleReader& reader, MountEntry& nand, MountEntry& boot);

    // Where the bundle's signature must lead: the NAND's CA file when it holds one (whatever
    // stands at that name: an unreadable one refuses every bundle rather than none), else empty.
    // Asked as the verification starts.
    std::string Authority();
    // The checks before the first write, in order: the NAND mounts; it held no CA file unseen by
    // the verification (Error() kErrorSignature, its line printed); the boot partition mounts
    // (making the boot folder when missing); the marker is set aside. False: nothing written.
    [[nodiscard]] bool Begin();
    // After a complete extraction: rewrites "igep.ini" where needed, then puts the marker and a
    // new CA file in place; unmounts both media. False: the update failed and the marker stays
    // away (Error() kErrorUnusableCa when the bundle's CA file was refused).
    [[nodiscard]] bool Finish();
    // The code of the check that failed the last Begin or Finish; 0 when the failure has none
    // (a medium that did not mount, a write that failed).
    int Error() const { return error_; }
    // A kernel was written: the device must boot it.
    bool WroteKernel() const;

private:
    std::string CaPath() const;
    bool HoldsCa() const;
    // The NAND, unseen at verification, holds a CA file now: the bundle was never checked for it.
    bool CaUnseenAtVerify();
    bool MountBoot();
    bool UpdateBootKeys(const std::string& boot);

    BundleReader& reader_;
    MountEntry& nand_;
    MountEntry& boot_;
    // The NAND held a CA file when the bundle was verified: its signature was checked.
    bool signatureChecked_ = false;
    int error_ = 0;
};

}  // namespace tovrask
