#!/usr/bin/env bash
# Try the display by hand: installs what is missing, builds the simulator and the tools, makes the
# demo's simulated device and opens it in a window. The keyboard's Escape, Enter, F1, Up and Down
# (and F6, F7, F9, F10) or the buttons under the display are the front panel's keys; closing the
# window switches the device off. When the program exits, the window stays (--hold) with its last
# picture and a line such as "exited with status 1: reboot" until it is closed.
# Usage: tools/try.sh [--scale N] [more tovrask-sim options]
set -euo pipefail
cd "$(dirname "$0")/.."
# A window needs a desktop: say so before anything is built.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
    echo "try.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): run it on a desktop," >&2
    echo "        or see tools/demo.sh for the same flow without a window" >&2
    exit 1
fi
out=$PWD/build/try-out
bash tools/prepare-demo.sh "$out"
bin=$PWD/build/demo/bin
root=$out/root

echo "The simulated display is $root; its console follows. When the program exits the window"
echo "stays with its last picture and status; close the window to end (or to switch it off before)."
echo
set +e
"$bin/tovrask-sim" --root "$root" --window --hold --screenshot "$out/screen.png" "$@"
status=$?
set -e
echo
echo "The program ended with status $status (0: start the application, 1: reboot, 124: switched off)."
echo "The last screen is in $out/screen.png"
