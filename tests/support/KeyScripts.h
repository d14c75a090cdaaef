#pragma once

// Pieces of tovrask-sim key scripts the tests share. tools/key-scripts.sh holds the same for the
// shell scripts under the same names (kMenu: menu_keys); a test keeps the two equal.
namespace keyscripts {

// Waits for the "Boot options" menu (a little longer, so that its first picture is drawn).
constexpr const char* kMenu = "until:\"m_eState == sUpgrade\" wait:100 ";
// "Update" chosen: waits for the stick's list and takes its first bundle.
constexpr const char* kPickBundle = "until:\"Mounted /mnt/usb/\" wait:100 ENTER ";
// In the menu of a device with an application: "Update" is the second item, then the bundle.
constexpr const char* kUpdate = "DOWN ENTER until:\"Mounted /mnt/usb/\" wait:100 ENTER ";

}  // namespace keyscripts
