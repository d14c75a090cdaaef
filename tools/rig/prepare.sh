#!/usr/bin/env bash
# Prepares what every guest of the rig boots from: the kernel and packages from Debian's archive
# (unpacked under CACHE, which runs share), and under WORK the rig's modules built against that
# kernel, the device tree (guest.dtb), the flows' media (data/) and the initramfs with the program
# (initrd.gz). Prints the kernel's path last.
# Usage: tools/rig/prepare.sh TOVRASK HOST_BIN WORK CACHE
set -euo pipefail
program=$1
host_bin=$2
work=$3
cache=$4
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
echo "=== rig: kernel and packages from Debian's archive" >&2
release=$(bash "$here/fetch.sh" "$cache" | tail -n 1)
echo "kernel $release" >&2
src=$cache/root

echo "=== rig: the yaffs2 stand-in and NAND modules, the device tree, the media, the initramfs" >&2
for module in yaffs2 rignand; do
    rm -rf "${work:?}/$module"
    cp -r "$here/$module" "$work/$module"
    make -s -C "$src/usr/src/linux-headers-$release" M="$work/$module" ARCH=arm \
        CROSS_COMPILE=arm-linux-gnueabihf- modules > "$work/$module.log" 2>&1 ||
        { cat "$work/$module.log" >&2; exit 1; }
done
bash "$here/make-dtb.sh" "$src/usr/lib/linux-image-$release/vexpress-v2p-ca9.dtb" "$work/guest.dtb"
bash "$here/make-flow-data.sh" "$work/data" "$host_bin"
bash "$here/make-initramfs.sh" "$src" "$release" "$work/yaffs2/yaffs2_standin.ko" \
    "$work/rignand/rignand.ko" "$program" "$work/data/nand" "$work/initrd.gz"
echo "$src/boot/vmlinuz-$release"
