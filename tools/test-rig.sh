#!/usr/bin/env bash
# Runs the device's flows with the static armhf tovrask on a real ARM Linux kernel under
# qemu-system-arm (tools/rig/README.md), one guest boot per flow, and compares the guest's screens
# with the simulator's. Ends with "N passed, M failed"; fails when a flow failed.
# Usage: tools/test-rig.sh TOVRASK [HOST_BIN]
#   TOVRASK   the static armhf program (e.g. build/test-armhf-static/bin/tovrask)
#   HOST_BIN  the workstation build's bin/ with tovrask-sim, zup and tovrask-picture
#             (default build/test-x86/bin)
# RIG_FLOWS="NAME ..." runs only those flows (tools/rig/flows.py).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: tools/test-rig.sh TOVRASK [HOST_BIN]" >&2; exit 2; }
program=$(realpath "$1")
host_bin=$(realpath "${2:-build/test-x86/bin}")
cd "$(dirname "$0")/.."
for tool in tovrask-sim zup tovrask-picture; do
    [ -x "$host_bin/$tool" ] || { echo "test-rig: no $host_bin/$tool" >&2; exit 2; }
done
bash tools/install-deps.sh rig

work=$PWD/build/rig
kernel=$(bash tools/rig/prepare.sh "$program" "$host_bin" "$work" "$PWD/build/rig/cache" | tail -n 1)

echo "=== rig: flows"
only=()
for flow in ${RIG_FLOWS:-}; do only+=(--only "$flow"); done
python3 tools/rig/rig.py "${only[@]}" --work "$work/flows" --kernel "$kernel" --dtb "$work/guest.dtb" \
    --initrd "$work/initrd.gz" --data "$work/data" --sim "$host_bin/tovrask-sim"
