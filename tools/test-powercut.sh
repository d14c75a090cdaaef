#!/usr/bin/env bash
# Power cuts on the rig (tools/rig/README.md): runs an update, "Start Normally" and "System Reset"
# with the static armhf tovrask on the real ARM kernel, kills QEMU at each cut point, boots again
# from the same SD card and NAND images and checks the boot partition, the NAND, the next boot and
# a rerun. Prints the table, then "N passed, M failed" last; fails when a point failed.
# Usage: tools/test-powercut.sh [--ci] TOVRASK [HOST_BIN]
#   --ci      only the fixed subset CI runs (6 points, a few minutes)
#   TOVRASK   the static armhf program (e.g. build/test-armhf-static/bin/tovrask)
#   HOST_BIN  the workstation build's bin/ with zup and tovrask-picture (default build/test-x86/bin)
# POWERCUT_ONLY="TEXT ..." runs only the points whose names hold one of the texts.
set -euo pipefail
subset=()
if [ "${1:-}" = --ci ]; then
    subset=(--ci)
    shift
fi
[ $# -ge 1 ] || { echo "usage: tools/test-powercut.sh [--ci] TOVRASK [HOST_BIN]" >&2; exit 2; }
program=$(realpath "$1")
host_bin=$(realpath "${2:-build/test-x86/bin}")
cd "$(dirname "$0")/.."
for tool in zup tovrask-picture; do
    [ -x "$host_bin/$tool" ] || { echo "test-powercut: no $host_bin/$tool" >&2; exit 2; }
done
bash tools/install-deps.sh rig

# Its own folder: the rig's flows may run at the same time.
work=$PWD/build/powercut
kernel=$(bash tools/rig/prepare.sh "$program" "$host_bin" "$work" "$PWD/build/rig/cache" | tail -n 1)

echo "=== power cuts"
only=()
for text in ${POWERCUT_ONLY:-}; do only+=(--only "$text"); done
python3 tools/rig/powercut.py "${subset[@]}" "${only[@]}" --work "$work/cuts" --kernel "$kernel" \
    --dtb "$work/guest.dtb" --initrd "$work/initrd.gz" --data "$work/data"
