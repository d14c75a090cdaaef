/*
 * The boot manager's main widget and its state machine. Step advances m_eState by one piece of
 * work per call, OnEvent turns the dialogs' events into new states, and IsWaiting names the states
 * that move only on an event or after time passes. Start-up mounts the NAND and either loads the
 * application when the skip-update marker is present or opens the boot menu. An update passes
 * through media wait, file choice, verification, installation and Installation::Finish, and every
 * result message leads back to sInit. At most one dialog exists at a time, and appFile is reused
 * for every file the states open.
 */
#include "tovrask/WidgetMain.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>

#include "gui/NowMs.h"
#include "gui/engine/Image.h"
#include "gui/engine/data/BackgroundPictures.h"
#include "platform/FileSystem.h"
#include "platform/System.h"
#include "tovrask/AccessCodes.h"
#include "tovrask/ApplicationEvents.h"
#include "tovrask/DialogFileSelect.h"
#include "tovrask/DialogMessage.h"
#include "tovrask/DialogPassword.h"
#include "tovrask/DialogProgressBar.h"
#include "tovrask/DialogUpgrade.h"
#include "update/BundleError.h"
#include "update/BundleFormat.h"

namespace tovrask {

namespace {

constexpr uint32_t kBundleReserve = 0x2000000;  // whole files of up to 32 MiB are held in memory
// One read per Step while loading the application; scratch_ is sized to match.
constexpr int kLoadChunk = 32768;
// How long StepWaitMedia keeps trying to mount the USB medium before it warns.
constexpr int32_t kMediaWaitMs = 5000;
constexpr int32_t kMessageMs = 3500;
constexpr int32_t kFormatDelayMs = 100;

}  // namespace

WidgetMain::WidgetMain(const PlatformInfo* info, int32_t width, int32_t height)
    : gui::Widget(nullptr), platform(info), stateTime(gui::NowMs()), scratch_(kLoadChunk) {
    dirty = false;
    focusable = true;
    // The mount table is created first because the bundle's destination and the Installation refer
    // to its entries. Without platform information CPU type 1 is assumed, which selects
    // /dev/mtdblock4 for the NAND.
    mounts = CreateMountTable(platform != nullptr ? platform->cpuType : 1);
    std::printf("Created possible block devices.\n");
    bundle = std::make_unique<BundleReader>(kBundleReserve);
    bundle->SetDestinationRoot(mounts[kMountNand]->directory);
    installation =
        std::make_unique<Installation>(*bundle, *mounts[kMountNand], *mounts[kMountBoot]);
    textColour = 0x00FFFFFF;
    backgroundColour = 0x00000000;
    focusFrameColour = 0x00FFFF00;
    frameColour = 0x0000FF00;
    SetRect(gui::Rect(0, 0, width, height), true);
    backgroundOrigin = gui::Point(0, 0);
    CreateBackground();
}

WidgetMain::~WidgetMain() = default;

void WidgetMain::Stamp() {
    stateTime = gui::NowMs();
}

// Uses 32-bit unsigned arithmetic so a wrapped clock still gives the right interval: a stamp of
// 0xFFFFFF00 and a current time of 0x100 give 512 ms.
int32_t WidgetMain::Elapsed() const {
    return static_cast<int32_t>(static_cast<uint32_t>(gui::NowMs()) -
                                static_cast<uint32_t>(stateTime));
}

// Deletes the single dialog, if any. Every state that shows a new dialog calls this first.
void WidgetMain::CloseDialog() {
    if (dialog != nullptr)
        DeleteChild(dialog);
    dialog = nullptr;
}

void WidgetMain::ShowMessage(const char* title, const char* text) {
    CloseDialog();
    dialog = new DialogMessage(title, text, this);
}

void WidgetMain::ShowMessageAndWait(const char* title, const char* text) {
    ShowMessage(title, text);
    Stamp();
    m_eState = sMessage;  // the message stays for its time, then everything is looked at again
}

// A zero status shows the success text and anything else the failure text. Either way the message
// stays for kMessageMs and then leads back to sInit.
void WidgetMain::ShowResult(int status, const char* success, const char* failure) {
    ShowMessageAndWait(status == 0 ? "Info" : "Warning", status == 0 ? success : failure);
    RedrawAll();
}

// Only a progress dialog takes the value; with any other dialog, or none, the call does nothing.
void WidgetMain::SetProgress(int value) {
    if (auto* progress = dynamic_cast<DialogProgressBar*>(dialog))
        progress->SetProgress(value);
}

// The bundle path without the USB mount directory: "/mnt/usb/" plus a file name gives the file
// name. A path no longer than that prefix gives an empty name.
std::string WidgetMain::BundleName() const {
    const size_t usb = mounts[kMountUsb]->directory.size();
    return bundlePathText.size() > usb ? bundlePathText.substr(usb) : std::string();
}

// 640 x 480 selects the small pictures and any other size the large ones. With a height of 480 the
// emblem's centre sits 192 pixels down, at 40%. The mark sits 7 pixels from the bottom-right
// corner.
void WidgetMain::CreateBackground() {
    if (background != nullptr) {
        std::printf("Error: Background was alredy created.\n");
        return;
    }
    const int32_t w = rect.Width(), h = rect.Height();
    const bool small = w == 640 && h == 480;
    const gui::Pixmap16 emblem(small ? gui::kEmblemSmall : gui::kEmblemLarge);
    const gui::Pixmap16 mark(small ? gui::kMarkSmall : gui::kMarkLarge);
    background = std::make_unique<gui::Pixmap16>(gui::Size{w, h});
    background->Fill(0);
    background->DrawPixmap(
        gui::Point((w - emblem.width) / 2,
                   static_cast<int32_t>(static_cast<double>(h) * 0.4 - (emblem.height / 2))),
        emblem);
    background->DrawPixmap(gui::Point(w - mark.width - 7, h - mark.height - 7), mark);
}

void WidgetMain::LoadLogo(const std::string& directory) {
    gui::Image logo;
    if (!logo.Load(directory + "/arvel/Logo.img"))
        return;  // the loader has said why
    std::printf("Logo image loaded. Size (%i,%i)\n", logo.width, logo.height);
    // Drawn once into the background pixmap, 20 pixels from the left and bottom edges.
    background->DrawImage(gui::Point(20, background->height - logo.height - 20), logo);
}

void WidgetMain::Draw() {
    if (!IsDirty())
        return;
    gui::Painter p(this);
    // A background moved away from the origin would leave bare areas, so the whole widget is
    // painted black first.
    if (backgroundOrigin != gui::Point(0, 0)) {
        p.SetPenColour(0x00000000);
        p.DrawRect(rect, rect.Width(), rect.Height(), -1, -1);
    }
    if (background != nullptr)
        p.DrawPixmap(backgroundOrigin, *background);
    // No font is selected here: the lines show once a dialog has selected one.
    char line[35];
    // The 35-byte buffer cuts longer lines, so an installed version longer than 23 characters is
    // shown shortened.
    std::snprintf(line, sizeof(line), "Tovrask v%d.%d, %s", 1, 0, "Jan 14 2015");
    p.SetPenColour(0x00808080);
    p.DrawText(10, 20, line);
    std::snprintf(line, sizeof(line), "Installed: %s", installedVersion.c_str());
    p.DrawText(10, 45, line);
    SetDirty(false);
}

// Each call does one small piece of work and returns; states without a case here do nothing.
void WidgetMain::Step() {
    switch (m_eState) {
        case sInit:
            StepInit();
            break;
        case sLoadApp:
            LoadAppStep();
            break;
        case sUpgrade:
            StepUpgrade();
            break;
        case sMediaPrompt:
            CloseDialog();
            ShowMessage("Info", "Waiting for external\nmedia device...");
            m_eState = sWaitMedia;
            Stamp();
            RedrawAll();
            break;
        case sWaitMedia:
            StepWaitMedia();
            break;
        case sVerifyStart:
            StepVerifyStart();
            break;
        case sVerify:
            StepVerify();
            break;
        case sInstallStart:
            StepInstallStart();
            break;
        case sInstall:
            StepInstall();
            break;
        case sInstallDone:
            StepInstallDone();
            break;
        // The application file is closed and the NAND unmounted before the erase. StepFormat then
        // waits kFormatDelayMs so the message is drawn first.
        case sFormatStart:
            CloseDialog();
            appFile.Close();
            mounts[kMountNand]->Unmount();
            ShowMessage("Info", "Formating, please wait...");
            m_eState = sFormat;
            Stamp();
            RedrawAll();
            break;
        case sFormat:
            StepFormat();
            break;
        // The password dialog posts evPassword. The reset code leads to the format only while the
        // state is sResetPassword.
        case sResetPrompt:
            CloseDialog();
            m_eState = sResetPassword;
            dialog = new DialogPassword("Confirm reset", this);
            RedrawAll();
            break;
        case sPasswordInvalid:
            ShowMessageAndWait("Warning", "Password is invalid.");
            RedrawAll();
            break;
        case sMessage:
            if (Elapsed() <= kMessageMs)
                break;
            CloseDialog();
            RedrawAll();
            m_eState = sInit;  // everything is looked at again from the start
            break;
        default:
            break;  // waiting for an event, or done
    }
}

// True for the states in which a Step may change nothing, because they advance only on an event or
// once enough time has passed.
bool WidgetMain::IsWaiting() const {
    switch (m_eState) {
        case sBootMenu:
        case sResetPassword:
        case sFileSelect:
        case sWaitMedia:
        case sMessage:
        case sFormat:
        case sExit:
            return true;
        default:
            return false;
    }
}

// With no NAND or no skip-update marker, the boot menu opens, and appPresent tells whether the
// application exists. With a marker and the application, loading starts. With a marker but no
// application, the menu also opens.
void WidgetMain::StepInit() {
    const char* mounted = mounts[kMountNand]->Mount();
    if (mounted == nullptr) {
        std::printf("Init: Could not mount NAND.\n");
        appPresent = false;
        m_eState = sUpgrade;
        return;
    }
    const std::string directory = mounted;
    LoadLogo(directory);
    const std::string appPath = directory + "/arvel/arvel";
    const std::string skipPath = directory + "/etc/skip-update";
    (void)appFile.Open(skipPath, "r");  // IsOpen tells, below and where the file is read
    if (!appFile.IsOpen()) {
        std::printf("Init: Skip file not found.\n");
        (void)appFile.Open(appPath, "r");
        appPresent = appFile.IsOpen();
        m_eState = sUpgrade;
        return;
    }
    appFile.Close();
    if (rebootRequested) {
        // Only a flag for the application: the exit status asks for the reboot all the same.
        (void)appFile.Open(directory + "/var/reboot", "w");
        appFile.Close();
    }
    (void)appFile.Open(appPath, "r");
    if (!appFile.IsOpen()) {
        std::printf("Init: Firmware not found.\n");
        appPresent = false;
        m_eState = sUpgrade;
        return;
    }
    m_eState = sLoadApp;
    Stamp();
    std::printf("Init: App file found, size is %d MB.\n",
                static_cast<int>(appFile.Size() / 1048576));
    // LoadAppStep reads from the start of the file.
    appFile.Seek(0);
}

// A read shorter than kLoadChunk ends the load. The speed is bytes per millisecond, close to kB/s:
// 20,971,520 bytes in 4,000 ms shows 5242. If F1 set menuRequested, the menu opens instead of
// exiting.
void WidgetMain::LoadAppStep() {
    if (appFile.Read(scratch_.data(), kLoadChunk) == kLoadChunk)
        return;
    const int32_t t = Elapsed();
    const int64_t size = appFile.Size();
    appFile.Close();
    // A load too quick to measure has no speed to show rather than a division by zero.
    const uint32_t speed =
        t > 0 ? static_cast<uint32_t>(static_cast<uint64_t>(size) / static_cast<uint32_t>(t)) : 0;
    std::printf("Load complete in %dms, avarage speed %d kB/s. %d\n", t, static_cast<int>(speed),
                static_cast<int>(size));
    appPresent = true;
    m_eState = menuRequested ? sUpgrade : sExit;
}

// Opens the boot menu, offering Start only when the application was found. The first line of
// etc/zup_version, up to 31 characters, is shown as the installed version.
void WidgetMain::StepUpgrade() {
    std::printf("m_eState == sUpgrade\n");
    CloseDialog();
    dialog = new DialogUpgrade(this, appPresent);
    m_eState = sBootMenu;
    if (const char* directory = mounts[kMountNand]->Mount()) {
        if (appFile.Open(std::string(directory) + "/etc/zup_version", "r")) {
            char line[32];
            if (appFile.ReadLine(line, sizeof(line)) != nullptr)
                installedVersion = line;
        }
    }
    RedrawAll();
}

// Tried on every Step until the USB medium mounts or kMediaWaitMs has passed since the prompt. If
// the scan finds nothing, the medium is unmounted again.
void WidgetMain::StepWaitMedia() {
    if (mounts[kMountUsb]->Mount() != nullptr) {
        CloseDialog();
        ScanUpdateFiles();
        if (!updateFiles.empty()) {
            dialog = new DialogFileSelect(updateFiles, rect.Width(), rect.Height(), this);
            m_eState = sFileSelect;
            Stamp();
        } else {
            ShowMessageAndWait("Warning", "No valid update files\nwere found on external media.");
            mounts[kMountUsb]->Unmount();
        }
    } else if (Elapsed() > kMediaWaitMs) {
        ShowMessageAndWait("Warning", "External media device is\nnot detected.");
    } else {
        return;  // nothing on the screen changed: the next try comes after the loop's short wait
    }
    RedrawAll();
}

// Keeps the names bundle::IsListedName accepts, in the directory's own order. Their indices are
// what the file dialog posts.
void WidgetMain::ScanUpdateFiles() {
    updateFiles.clear();
    DIR* listing = platform::OpenDirectory(mounts[kMountUsb]->directory);
    if (listing == nullptr) {
        std::printf("Error opening dir.\n");
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (bundle::IsListedName(entry->d_name))
            updateFiles.push_back(entry->d_name);
    }
    ::closedir(listing);
}

void WidgetMain::StepVerifyStart() {
    CloseDialog();
    appFile.Close();
    // bundlePathText held only the chosen file name, so the USB directory is put in front of it.
    bundlePathText.insert(0, mounts[kMountUsb]->directory);
    // Authority is asked before the first VerifyStep; that is when Installation records whether a
    // CA file was present.
    bundle->SetBundlePath(bundlePathText);
    // A display that holds CA certificates installs only bundles signed for it.
    bundle->SetSignatureAuthority(installation->Authority());
    dialog = new DialogProgressBar("Verifying", BundleName(), 100, this);
    m_eState = sVerify;
    RedrawAll();
}

// VerifyStep returns a percentage while it works, a value above 100 when the bundle passed, and a
// negative code on failure.
void WidgetMain::StepVerify() {
    const int r = bundle->VerifyStep();
    if (r > 100) {
        CloseDialog();
        m_eState = sInstallStart;
        RedrawAll();
    } else if (r < 0) {
        VerifyFailed(r);
        RedrawAll();
    } else {
        SetProgress(r);
    }
}

// contentVersion splits into hundreds and remainder: 105 shows v1.5 and 1234 shows v12.34. The
// 25-byte buffer cuts long names.
void WidgetMain::StepInstallStart() {
    CloseDialog();
    const unsigned version = bundle->BundleHead().contentVersion;
    char text[25];
    std::snprintf(text, sizeof(text), "%s v%u.%u", BundleName().c_str(), version / 100,
                  version % 100);
    dialog = new DialogProgressBar("Installing", text, 100, this);
    m_eState = sInstall;
    if (!installation->Begin()) {
        // Nothing was written. The bundle is closed first: an open file keeps the stick busy.
        bundle->CloseBundle();
        // A CA file that appeared after verification is reported as a signature error; any other
        // refusal is reported as an extract error.
        if (installation->Error() == kErrorSignature)
            VerifyFailed(kErrorSignature);
        else
            InstallFailed();
    }
    RedrawAll();
}

// Unmounts the USB medium and the NAND; the message then leads back to sInit.
void WidgetMain::VerifyFailed(int code) {
    std::printf("Verify error %d.\n", code);
    ShowMessageAndWait("Warning", code == kErrorSignature ? "Update file signature\nERROR."
                                                          : "Update file checksum\nERROR.");
    mounts[kMountUsb]->Unmount();
    mounts[kMountNand]->Unmount();
}

// Clears appPresent and unmounts all three media. The message then leads back to sInit, which
// looks at the NAND again.
void WidgetMain::InstallFailed() {
    ShowMessageAndWait("Warning", "Extract error.");
    appPresent = false;
    mounts[kMountBoot]->Unmount();
    mounts[kMountUsb]->Unmount();
    mounts[kMountNand]->Unmount();
}

// ExtractStep uses the same return convention as VerifyStep. After a complete extraction the data
// is synced and all three media are unmounted; Finish mounts the NAND and the boot partition again
// itself.
void WidgetMain::StepInstall() {
    const int r = bundle->ExtractStep();
    if (r >= 0 && r <= 100) {
        SetProgress(r);
        return;
    }
    if (r < 0) {
        std::printf("Extract error %d.\n", r);
        InstallFailed();
        return;
    }
    m_eState = sInstallDone;
    platform::Current().Sync();
    mounts[kMountBoot]->Unmount();
    mounts[kMountUsb]->Unmount();
    mounts[kMountNand]->Unmount();
}

void WidgetMain::StepInstallDone() {
    // The boot keys and the marker; without them the update is not complete, and never a success.
    if (!installation->Finish()) {
        if (installation->Error() != 0)
            std::printf("Extract error %d.\n", installation->Error());
        InstallFailed();
        return;
    }
    // Cleared so the next sInit, finding the marker, exits to the application instead of opening
    // the menu.
    menuRequested = false;
    appPresent = false;
    // A kernel installed by an earlier update of this run still needs its reboot.
    rebootRequested = rebootRequested || installation->WroteKernel();
    ShowMessageAndWait("Info", "Update success.");
}

void WidgetMain::StepFormat() {
    if (Elapsed() <= kFormatDelayMs)
        return;  // the message reaches the screen before the erase
    // The block device's name becomes the flash device's: /dev/mtdblock4 -> /dev/mtd4.
    std::string command = "flash_eraseall " + mounts[kMountNand]->device;
    if (command.size() >= 6)
        command.erase(command.size() - 6, 5);
    std::printf("Filesystem format: %s\n", command.c_str());
    // A zero status from the shell shows success.
    ShowResult(platform::Current().Shell(command.c_str()), "Format success.", "Format FAILED.");
    appPresent = false;
}

// Returns false, leaving the event unhandled, when no application was found. Otherwise it makes
// sure the skip-update marker exists, writing "1" and syncing when it was missing, so a later
// StepInit finds it. It then ends in sExit.
bool WidgetMain::OnMenuStart() {
    if (!appPresent)
        return false;
    mounts[kMountUsb]->Unmount();
    const char* directory = mounts[kMountNand]->Mount();
    if (directory == nullptr)
        return true;  // no marker can be written: stay in the menu
    const std::string skipPath = std::string(directory) + "/etc/skip-update";
    if (appFile.Open(skipPath, "r")) {
        appFile.Close();
    } else {
        if (appFile.Open(skipPath, "w"))
            appFile.Write("1", 1);
        appFile.Close();
        platform::Current().Sync();
    }
    m_eState = sExit;
    return true;
}

// The reset code acts only from the reset prompt, and the two accepted codes change nothing here.
// Any other unknown code shows the invalid-password message. The cleanup code empties the maps
// medium and reports the shell's status.
bool WidgetMain::OnPassword(int64_t param) {
    const uint64_t code = static_cast<uint64_t>(param);
    if (code == access_codes::kReset) {
        if (m_eState == sResetPassword)
            m_eState = sFormatStart;
    } else if (code == access_codes::kShell) {
        platform::Current().Shell("exec sh");
    } else if (code == access_codes::kRepartition) {
        platform::Current().Shell("exec repartion");
    } else if (code == access_codes::kCleanup) {
        const char* directory = mounts[kMountMaps]->Mount();
        if (directory == nullptr)
            return true;
        const std::string command = std::string("rm -rf ") + directory + "/*";
        std::printf("Deleting mass storage: %s\n", command.c_str());
        ShowResult(platform::Current().Shell(command.c_str()), "Cleanup completed.",
                   "Cleanup FAILED.");
    } else if (code != access_codes::kAccepted1 && code != access_codes::kAccepted2) {
        m_eState = sPasswordInvalid;
    }
    return true;
}

// Boot-menu events act only in sBootMenu, and the file choice only in sFileSelect, where the event
// is reported as unhandled even when it was acted on. In other states F1 sets menuRequested, which
// LoadAppStep uses to open the menu instead of exiting.
bool WidgetMain::OnEvent(const Event& e) {
    if (m_eState == sBootMenu) {
        switch (e.type) {
            case evMenuUpdate:
                m_eState = sMediaPrompt;
                return true;
            case evMenuReset:
                m_eState = sResetPrompt;
                return true;
            case evMenuStart:
                return OnMenuStart();
            default:
                return false;
        }
    }
    if (m_eState == sFileSelect) {
        if (e.type == evFileSelected) {
            // Only an entry of the list can be installed.
            if (e.param < 0 || static_cast<uint64_t>(e.param) >= updateFiles.size())
                return false;
            bundlePathText = updateFiles[static_cast<size_t>(e.param)];
            m_eState = sVerifyStart;
        } else if (e.type == evCancel) {
            CloseDialog();
            m_eState = sUpgrade;  // back to the menu
        }
        return false;
    }
    switch (e.type) {
        case evEnter:
            std::printf("Enter\n");
            return true;
        case evPassword:
            return OnPassword(e.param);
        case evCancel:
            return true;
        case evKeyF1:
            menuRequested = true;
            return true;
        default:
            return false;
    }
}

}  // namespace tovrask
