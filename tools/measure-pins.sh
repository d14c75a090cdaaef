#!/usr/bin/env bash
# What pinning the verified blocks costs: the same update, through the simulator's main loop and
# through `zup extract`, without and with a CA, by two builds in turn in the same session (one
# without the pins, one with them). Prints one table row per figure: medians and after ÷ before.
#
# Usage: tools/measure-pins.sh --before DIR --after DIR [--emulator "qemu-arm -L /"] [--runs N]
#                              [--cpu]
#   DIR holds tovrask-sim and zup (a Release build's bin folder).
#   --cpu: the user + system CPU time of the whole program instead of the wall-clock time from
#   "ZUP Verify start" on; steadier on a loaded machine.
set -euo pipefail
before="" after="" emulator="" runs=5 cpu=""
while [ $# -gt 0 ]; do
    case $1 in
        --before) before=$(cd "$2" && pwd); shift 2 ;;
        --after) after=$(cd "$2" && pwd); shift 2 ;;
        --emulator) emulator=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --cpu) cpu=1; shift ;;
        *) echo "usage: $0 --before DIR --after DIR [--emulator CMD] [--runs N] [--cpu]" >&2; exit 2 ;;
    esac
done
if [ -z "$before" ] || [ -z "$after" ]; then
    echo "usage: $0 --before DIR --after DIR" >&2
    exit 2
fi
# shellcheck disable=SC2206
emu=($emulator)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
calc() { awk "BEGIN { printf \"%.6f\\n\", $1 }"; }
stamp() { while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done; }
span() {
    awk -v a="$2" -v b="$3" '
        !s && index($0, a) { s = $1 }
        s && !e && index($0, b) { e = $1 }
        END { if (!s || !e) { print "missing " a " or " b > "/dev/stderr"; exit 1 } printf "%.6f\n", e - s }' "$1"
}

# The bundle of tools/measure-mainloop.sh: four 17 MiB files of random data and 32 text tables.
tree=$work/tree
mkdir -p "$tree/arvel/data" "$tree/etc"
for i in 1 2 3 4; do head -c $((17 << 20)) /dev/urandom > "$tree/arvel/data/part$i"; done
for i in $(seq 1 32); do seq $((i * 1000)) $((i * 1000 + 9000)) > "$tree/arvel/data/table$i.txt"; done
echo "2.0" > "$tree/etc/zup_version"
"${emu[@]}" "$after/zup" create -o "$work/update.zup" "$tree" > /dev/null
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$work/ca.key" \
    -out "$work/ca.pem" -days 30 -subj "/CN=measure" 2> /dev/null
"${emu[@]}" "$after/zup" sign --cert "$work/ca.pem" --key "$work/ca.key" "$work/update.zup"
cat "$work/update.zup" > /dev/null

fresh_root() {
    rm -rf "$work/root"
    mkdir -p "$work/root"/dev/{mtdblock4/etc,mmcblk0p1,sda1} "$work/root"/mnt/{nand,usb}
    ln "$work/update.zup" "$work/root/dev/sda1/update.zup"
    ln "$work/update.zup.sig" "$work/root/dev/sda1/update.zup.sig"
    if [ "$1" = ca ]; then cp "$work/ca.pem" "$work/root/dev/mtdblock4/etc/zup-ca.pem"; fi
}
# User + system CPU time of a command, its output to the file $1.
cpu_time() {
    local out=$1 TIMEFORMAT='%3U %3S' t
    shift
    t=$( { time "$@" > "$out" 2> /dev/null; } 2>&1 ) || true
    awk '{ printf "%.3f\n", $1 + $2 }' <<< "$t"
}
keys='until:"m_eState == sUpgrade" wait:100 ENTER until:"Mounted /mnt/usb/" wait:100 ENTER until:"Bundle extraction is complete." stop'

update() {  # bin, ca|none
    fresh_root "$2"
    if [ -n "$cpu" ]; then
        cpu_time "$work/out" "${emu[@]}" "$1/tovrask-sim" --root "$work/root" --keys "$keys"
        grep -q "Bundle extraction is complete." "$work/out" || { echo "the update did not complete" >&2; exit 1; }
        return
    fi
    "${emu[@]}" "$1/tovrask-sim" --root "$work/root" --keys "$keys" 2> /dev/null | stamp > "$work/out" || true
    span "$work/out" "ZUP Verify start" "Bundle extraction is complete."
}
extract() {  # bin, ca|none
    local ca=()
    if [ "$2" = ca ]; then ca=(--ca "$work/ca.pem"); fi
    rm -rf "$work/dest" && mkdir -p "$work/dest/etc"
    if [ -n "$cpu" ]; then
        cpu_time /dev/null "${emu[@]}" "$1/zup" extract "${ca[@]}" "$work/update.zup" "$work/dest"
        return
    fi
    local s=$EPOCHREALTIME
    "${emu[@]}" "$1/zup" extract "${ca[@]}" "$work/update.zup" "$work/dest" > /dev/null 2>&1
    calc "$EPOCHREALTIME - $s"
}

bundle_mib=$(($(stat -c %s "$work/update.zup") >> 20))
for what in update extract; do
    for ca in none ca; do
        : > "$work/b" ; : > "$work/a"
        # Each build goes first in every other run: neither always meets a cache the other warmed.
        for run in $(seq "$runs"); do
            if [ $((run % 2)) = 1 ]; then
                "$what" "$before" "$ca" >> "$work/b"
                "$what" "$after" "$ca" >> "$work/a"
            else
                "$what" "$after" "$ca" >> "$work/a"
                "$what" "$before" "$ca" >> "$work/b"
            fi
        done
        b=$(median < "$work/b")
        a=$(median < "$work/a")
        label="update through the main loop"
        [ "$what" = extract ] && label="zup extract"
        printf '| %s, %s MiB bundle, %s | %.3f s | %.3f s | %.3f |\n' "$label" \
            "$bundle_mib" "$([ "$ca" = ca ] && echo "with a CA" || echo "no CA")" "$b" "$a" "$(calc "$a / $b")"
    done
done
