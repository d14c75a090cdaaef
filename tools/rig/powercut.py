#!/usr/bin/env python3
"""Power cuts on the rig: runs an update, "Start Normally" and "System Reset" on the real kernel,
kills QEMU with SIGKILL at chosen points (on console lines and at delays after them), boots again
from the same card and NAND images and checks what a power cut must leave:

- fsck: `fsck.vfat -n` of the boot partition reports nothing but the dirty bit or lost clusters;
- boot: every file of the boot partition (read from the host with mtools) is there, readable and
  byte for byte either what it was before the update or what the uncut run left;
- NAND: every path the guest lists (size and digest) is as before or as after the uncut run (a
  mode not yet set is noted: the rerun must set it);
- next boot: the program shows "Boot options", or starts normally when the marker is there;
- rerun: the same action once more, in that boot, ends where the uncut run ended (the NAND's files
  and modes, the marker, the boot partition with igep.ini).

Each scenario's uncut run, on fresh images, is the reference. Prints a table, then
"N passed, M failed".

Usage: powercut.py --work DIR --kernel VMLINUZ --dtb DTB --initrd INITRD --data FLOW_DATA
                   [--ci] [--only POINT]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from flows import MENU, STICK, RESET_CODE, type_code  # noqa: E402
from guest import Guest  # noqa: E402
from rig import BOARD, DEVICE_ARGS, Rig, erased_nand  # noqa: E402

MARKER = "/etc/skip-update"
REBOOT = "/var/reboot"
UPDATE_KEYS = MENU + "DOWN ENTER " + STICK + "ENTER"
# What fsck.vfat may say about a boot partition after a cut: that it was not unmounted, that
# clusters nothing points to are free again, and that the second copy of the allocation table
# lags behind the first (the kernel writes the two copies as separate blocks and reads only the
# first; no program can order them).
FSCK_HARMLESS = re.compile(r"^(fsck\.fat |Dirty bit is set|Fs was not properly unmounted|Automatically removing|"
                           r"Leaving filesystem unchanged|Free cluster summary|Reclaimed \d+ unused clusters?|"
                           r"FATs differ but appear to be intact|Using first FAT|"
                           r"\S+: \d+ files, \d+/\d+ clusters|Some fsck programs|up to|This may be fixed|"
                           r"[12]\) |\? ?\d|There are differences between boot sector)")


class Scenario:
    def __init__(self, name, keys, stick, stop=None):
        self.name = name
        self.keys = keys    # from power-on to the action; cuts come after them
        self.stick = stick  # data/keys/stick on the stick, or none
        self.stop = stop    # (TEXT, COUNT): the guest ends the program 1 s after it


SCENARIOS = {s.name: s for s in [
    Scenario("update", UPDATE_KEYS, True),
    Scenario("start", MENU + "ENTER", False),
    Scenario("reset", MENU + "DOWN DOWN ENTER wait:500 " + type_code(RESET_CODE), False,
             stop=("m_eState == sUpgrade", 2)),
]}


class Point:
    def __init__(self, scenario, after, delay_ms=0, ci=False, label=None):
        self.scenario = scenario
        self.after = after        # console lines, in order, or () for right after the keys
        self.delay_ms = delay_ms  # then this long before the cut
        self.ci = ci
        self.label = label or (after[-1] if after else "the last key")

    @property
    def name(self):
        return "%s: %s +%d ms" % (self.scenario, self.label, self.delay_ms)

    def script(self):
        tail = " ".join('until:"%s"' % line for line in self.after)
        return "%s %s wait:%d cut" % (SCENARIOS[self.scenario].keys, tail, self.delay_ms)


def points():
    p = [Point("update", ["Verify success."], 0), Point("update", ["Verify success."], 200)]
    p += [Point("update", ["Extracting: arvel/arvel"], d) for d in (0, 150, 400)]
    p += [Point("update", ["Extracting: bin/tool"], 0)]
    p += [Point("update", ["Extracting: boot/igep.pub"], d) for d in (0, 40, 150)]
    p += [Point("update", ["Extracting: boot/zImage"], d, ci=d == 100) for d in (0, 100, 300, 600)]
    p += [Point("update", ["Extracting: etc/conf/f01"], 0), Point("update", ["Extracting: etc/conf/f13"], 30),
          Point("update", ["Create sym link"], 0), Point("update", ["Extracting: etc/secret"], 0)]
    p += [Point("update", ["Extracting: etc/skip-update"], d) for d in (0, 40)]
    p += [Point("update", ["Bundle extraction is complete."], d, ci=d == 0) for d in (0, 30, 100, 300)]
    p += [Point("update", ["igep.pub has changed."], d, ci=d == 0) for d in (0, 20, 100)]
    # "Update success." is a message on the screen: it shows once the boot keys' media are unmounted.
    p += [Point("update", ["igep.pub has changed.", "Unmounting /mnt/nand/ ... Ok."], d, ci=d == 0,
                label='"Update success." shown') for d in (0, 1500)]
    p += [Point("update", ["Rebooting..."], 0), Point("update", ["rig: reboot"], 0)]
    p += [Point("start", [], d, ci=d == 20) for d in (0, 20, 100)]
    p += [Point("start", ["Switching to main application."], 0)]
    p += [Point("reset", ["Filesystem format:"], d, ci=d == 300) for d in (0, 300, 1000)]
    p += [Point("reset", ["Filesystem format:", "100 % complete"], 0, label="erased")]
    return p


def listing(console, label):
    """The NAND as the guest's /init listed it under LABEL: path -> the rest of the line."""
    prefix = "rig: %s: " % label
    entries = {}
    for line in console.splitlines():
        if line.startswith(prefix):
            entry = line[len(prefix):]
            path = entry.split(" ")[0].rstrip("/")
            entries[path] = entry
    return entries


def without_mode(entry):
    """A listed file's path, size and digest, or a folder's path, without the mode; or None."""
    if entry is None or " -> " in entry:
        return entry
    parts = entry.split(" ")
    return " ".join(parts[:3] if len(parts) == 4 else parts[:1])


class PowerCut:
    def __init__(self, args):
        self.args = args
        self.rig = Rig(args)
        self.keys_data = os.path.join(self.rig.data, "keys")
        self.references = {}

    def boot(self, folder, scenario, script, fill):
        append = ["console=ttyAMA0", "loglevel=3", "vt.global_cursor_default=0", DEVICE_ARGS, "rig.flow=plain",
                  "rig.stick=%d" % (1 if scenario.stick else 0), "rig.board=" + BOARD.replace(" ", "_"),
                  "rig.fill=%d" % fill, "rig.listfirst=1", "rig.modes=1"]
        if scenario.stop:
            append += ['rig.stop="%s"' % scenario.stop[0], "rig.stopcount=%d" % scenario.stop[1]]
        guest = Guest(self.args.kernel, self.args.dtb, self.args.initrd, os.path.join(folder, "sd.img"),
                      os.path.join(folder, "nand.img"), " ".join(append), folder)
        problems = guest.run(script, {})
        console = guest.console()
        shutil.copy(os.path.join(folder, "serial.txt"), os.path.join(folder, "console-%d.txt" % (2 - fill)))
        return problems, guest, console

    def fresh(self, folder, scenario):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        stick = os.path.join(self.keys_data, "stick") if scenario.stick else None
        self.rig.make_card(folder, os.path.join(self.keys_data, "boot"), stick)
        erased_nand(folder)

    def boot_files(self, folder):
        image = os.path.join(folder, "sd.img")
        return {name: self.rig.read_sd_file(image, 1, name) for name in self.rig.sd_files(image, 1)}

    def reference(self, name):
        """The scenario's uncut run: (NAND before, NAND after, boot partition before, after)."""
        if name not in self.references:
            scenario = SCENARIOS[name]
            folder = os.path.join(self.args.work, "reference-" + name)
            self.fresh(folder, scenario)
            boot_before = self.boot_files(folder)
            problems, _, console = self.boot(folder, scenario, scenario.keys, 1)
            if problems or "rig: nand mounted" not in console:
                raise RuntimeError("the uncut %s run failed: %s" % (name, problems))
            self.references[name] = (listing(console, "before"), listing(console, "nand"), boot_before,
                                     self.boot_files(folder))
        return self.references[name]

    def fsck(self, folder):
        image = os.path.join(folder, "sd.img")
        start, end = self.rig.sd_offset(1), self.rig.sd_offset(2)
        with open(image, "rb") as f:
            f.seek(start)
            partition = f.read(end - start)
        # The partition as the cut left it, kept when fsck says more than that it is dirty.
        copy = os.path.join(folder, "boot-after-cut.img")
        with open(copy, "wb") as f:
            f.write(partition)
        out = subprocess.run(["fsck.vfat", "-n", copy], capture_output=True, text=True)
        lines = [l.strip() for l in (out.stdout + out.stderr).splitlines() if l.strip()]
        said = [l for l in lines if not FSCK_HARMLESS.match(l)]
        if all(l.startswith(("fsck.fat", "Dirty bit", "Automatically", "Leaving", copy)) for l in lines):
            os.remove(copy)
        with open(os.path.join(folder, "fsck.txt"), "w") as f:
            f.write(out.stdout + out.stderr)
        if said:
            return "; ".join(said)
        notes = ["second FAT behind" for l in lines if l.startswith("FATs differ")]
        notes += [l.rstrip(".") for l in lines if l.startswith("Reclaimed")]
        return "ok" + (" (%s)" % "; ".join(notes) if notes else "")

    def cycle(self, point):
        """One cut and the boot after it; the table's row: (fsck, boot, nand, next boot, rerun)."""
        scenario = SCENARIOS[point.scenario]
        nand_old, nand_new, boot_old, boot_new = self.reference(point.scenario)
        folder = os.path.join(self.args.work, re.sub(r"[^A-Za-z0-9.+-]+", "-", point.name).strip("-"))
        self.fresh(folder, scenario)
        problems, guest, console = self.boot(folder, scenario, point.script(), 1)
        if guest.cut_at is None:
            return ["the cut point never came: %s" % "; ".join(problems)] + [""] * 4
        row = [self.fsck(folder)]

        files = self.boot_files(folder)
        # "/var/reboot" asks the start-up script to boot the kernel just written; after a cut the
        # next power-on has booted it, so a rerun that finds it in place rightly asks nothing.
        rebooted = files.get("zImage") is not None and files.get("zImage") == boot_new.get("zImage")
        bad = []
        for name in sorted(set(boot_old) | set(boot_new)):
            if name not in files:
                bad.append("%s missing" % name)
            elif files[name] is None:
                bad.append("%s unreadable" % name)
            elif files[name] not in (boot_old.get(name), boot_new.get(name)):
                bad.append("%s torn (%d bytes)" % (name, len(files[name])))
        extra = sorted(set(files) - set(boot_old) - set(boot_new))
        row.append("; ".join(bad) or ("ok" + (" (left: %s)" % " ".join(extra) if extra else "")))

        problems, _, console = self.boot(folder, scenario, scenario.keys, 0)
        nand = listing(console, "before")
        if "rig: before mounted" not in console:
            row.append("does not mount")
        else:
            # What the installation writes beside a name before renaming it may be left: the
            # rerun must clear it.
            left = sorted(set(nand) - set(nand_old) - set(nand_new))
            # Contents old or new; a mode is set after its file is in place, so a cut between
            # leaves the new contents with the mode they were written with: the rerun sets it.
            bad, modes = [], []
            for path in sorted(set(nand_old) | set(nand_new)):
                entry = nand.get(path)
                if entry in (nand_old.get(path), nand_new.get(path)):
                    continue
                if without_mode(entry) in (without_mode(nand_old.get(path)), without_mode(nand_new.get(path))):
                    modes.append(path)
                else:
                    bad.append("%s: %s" % (path, entry or "absent"))
            notes = ["left: " + " ".join(left)] if left else []
            notes += ["mode not yet set: " + " ".join(modes)] if modes else []
            row.append("; ".join(bad) or ("ok" + (" (%s)" % "; ".join(notes) if notes else "")))

        marked = MARKER in nand
        menu = "m_eState == sUpgrade" in console
        if marked and not menu and "Switching to main application." in console:
            row.append("ok (normal boot)")
        elif not marked and menu:
            row.append("ok (Boot options)")
        else:
            row.append("marker %s, Boot options %s" % ("there" if marked else "absent", "shown" if menu else "not shown"))

        bad = []
        if marked:
            problems = [p for p in problems if "never showed" not in p and "ended before" not in p]
        if problems:
            bad.append("; ".join(problems))
        after = listing(console, "nand")
        if rebooted and REBOOT not in after and REBOOT in nand_new:
            after[REBOOT] = nand_new.get(REBOOT)
        if after != nand_new:
            bad += ["%s: %s" % (path, after.get(path, "absent")) for path in sorted(set(after) | set(nand_new))
                    if after.get(path) != nand_new.get(path)]
        files = self.boot_files(folder)
        if files != boot_new:
            bad += ["boot %s differs" % name for name in sorted(set(files) | set(boot_new))
                    if files.get(name) != boot_new.get(name)]
        row.append("; ".join(bad) or "ok")
        return row


def main():
    parser = argparse.ArgumentParser()
    for option in ("--work", "--kernel", "--dtb", "--initrd", "--data"):
        parser.add_argument(option, required=True)
    parser.add_argument("--ci", action="store_true", help="the fixed subset CI runs")
    parser.add_argument("--only", action="append", default=[], help="points whose name contains this")
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)
    cut = PowerCut(args)
    chosen = [p for p in points() if (p.ci or not args.ci) and (not args.only or any(o in p.name for o in args.only))]
    rows = []
    passed = failed = 0
    for point in chosen:
        start = time.monotonic()
        try:
            row = cut.cycle(point)
        except Exception as e:  # a broken rig fails the point, and the sweep goes on
            row = ["rig error: %s" % e] + [""] * 4
        seconds = time.monotonic() - start
        ok = all(cell.startswith("ok") for cell in row)
        passed += ok
        failed += not ok
        rows.append([point.name] + row + ["%.0f s" % seconds])
        print("%s %s (%.1f s)" % ("ok  " if ok else "FAIL", point.name, seconds))
        if not ok:
            for title, cell in zip(("fsck", "boot partition", "NAND", "next boot", "rerun"), row):
                if not cell.startswith("ok"):
                    print("    %s: %s" % (title, cell))
        sys.stdout.flush()
    print()
    print("| cut point | fsck | boot partition | NAND | next boot | rerun | time |")
    print("| --- | --- | --- | --- | --- | --- | --- |")
    for row in rows:
        print("| " + " | ".join(cell.replace("|", "/") for cell in row) + " |")
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
