# shellcheck shell=bash
# Pieces of tovrask-sim key scripts the tools share with the tests, sourced by the scripts that
# use them. tests/support/KeyScripts.h holds the same under the same names (menu_keys: kMenu);
# a test keeps the two equal.
# shellcheck disable=SC2034  # the scripts that source this file use them

# Waits for the "Boot options" menu (a little longer, so that its first picture is drawn).
menu_keys='until:"m_eState == sUpgrade" wait:100 '
# "Update" chosen: waits for the stick's list and takes its first bundle.
pick_bundle_keys='until:"Mounted /mnt/usb/" wait:100 ENTER '
# In the menu of a device with an application: "Update" is the second item, then the bundle.
update_keys='DOWN ENTER until:"Mounted /mnt/usb/" wait:100 ENTER '
