#!/usr/bin/env python3
"""The card image booted in QEMU, by hand (scripts/pi-lane).

A scratch copy of the image gets demo=yes, an SSH key and two mistakes
(wifi_country=UK, colour=red) in engine-panel.txt on its boot partition and
boots in qemu-system-aarch64 (virt, Cortex-A72, the kernel, initrd and
command line its boot partition names, the copy as its disk, virtio-gpu, a
network card on QEMU's user network with restrict=on, only SSH forwarded
from the host's loopback). Screenshots over QMP until the screen shows the
page as the host build's page shows it at the same size (the boot to the
first frame), each different picture on the way kept (the mistakes on the
screen); then two a few seconds apart: they must differ, and only where the
needles and readouts move. ssh-keyscan reads the guest's host key. Then the
power is pulled (SIGKILL): the boot and root partitions must hold the bytes
they had before the boot; the key partition changed once, at the first boot,
when the card's host keys were made. The second boot must pass the same
checks and show the same host key. A third boot with demo=no (so that no
engine-sim is found on the restricted network) keeps the waiting page on the
screen: each of its lines, and the planted mistakes' words each on its own,
must be where the host's page (read-settings and the kiosk's launcher on the
same settings file, drawn by Chromium) has them: boot3-mistakes.png. Exit 0
only when all passed; pictures and logs stay in
the results folder, and the host page's reference with them, used again while
the page, engine-sim and the screen's size are the same.
"""

import argparse
import hashlib
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pi_lane.qemu import (BootPartition, LaneError, Machine, boot_offset, firmware_files,  # noqa: E402
                          free_port, host_key, partitions, with_setting)
from pi_lane.reference import CHANNEL_TOLERANCE, Reference, difference, png_to_rgb  # noqa: E402
from pi_lane.waiting import MATCHING, WaitingPage  # noqa: E402

SHOT_EVERY = 2.0       # seconds between looks while the machine boots
KEEP_EVERY = 60.0      # seconds between the pictures of a boot that are kept
APART = 5.0            # seconds between the two screenshots of a boot
APART_AT_MOST = 30.0   # ... when the values stood still for the first few
# After the image's own command line: the emulator's serial port becomes the
# console, with the journal on it, for the serial log. On the card the console
# is a terminal the screen never shows, so the screen is the same either way.
SERIAL = "console=ttyAMA0,115200 systemd.journald.forward_to_console=1"
# The settings planted: the demo, and two mistakes for the screen.
PLANTED = (("demo", "yes"), ("wifi_country", "UK"), ("colour", "red"))
# The words of the two mistakes that the screen must show at their places.
MARKS = ("UK", "colour")


class Lane:
    def __init__(self, args):
        self.args = args
        self.out = os.path.abspath(args.out)
        self.failures = []
        self.figures = []
        self.summary = open(os.path.join(self.out, "lane.txt"), "w")

    def say(self, text):
        print(text, flush=True)
        self.summary.write(text + "\n")
        self.summary.flush()

    def check(self, ok, what, expected, seen):
        self.say(f"{'ok  ' if ok else 'FAIL'} {what}: expected {expected}; seen {seen}")
        if not ok:
            self.failures.append(what)
        return ok

    def figure(self, text):
        self.figures.append(text)
        self.say("figure: " + text)


def scratch_copy(image, disk):
    """The image, decompressed when it is .xz, at disk."""
    if image.endswith(".xz"):
        with open(disk, "wb") as f:
            subprocess.run(["xz", "-dc", "-T4", image], stdout=f, check=True, timeout=1800)
    else:
        shutil.copyfile(image, disk)


def digests(disk):
    """sha256 of each partition and of the whole image, in one pass."""
    parts = partitions(disk)
    hashes = [hashlib.sha256() for _ in parts]
    whole = hashlib.sha256()
    with open(disk, "rb") as f:
        at = 0
        while chunk := f.read(1 << 22):
            whole.update(chunk)
            for (start, length, _), h in zip(parts, hashes):
                lo, hi = max(start, at), min(start + length, at + len(chunk))
                if lo < hi:
                    h.update(chunk[lo - at:hi - at])
            at += len(chunk)
    return {"image": whole.hexdigest(), **{f"partition {i + 1}": h.hexdigest() for i, h in enumerate(hashes)}}


def prepare(lane, disk):
    """demo=yes, an SSH key made for the lane and two mistakes on the boot
    partition; the kernel, initrd (copied out) and command line it names."""
    boot = BootPartition(disk, boot_offset(disk))
    names = boot.names()
    lane.say(f"boot partition: {len(names)} files")
    settings = boot.read("engine-panel.txt")
    lane.check(settings is not None, "engine-panel.txt on the boot partition", "the file", "none" if settings is None
               else f"{len(settings)} bytes")
    key = os.path.join(lane.out, "lane-key")
    for path in (key, key + ".pub"):
        if os.path.exists(path):
            os.remove(path)
    subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "pi-lane", "-f", key], check=True, timeout=60)
    text = (settings or b"").decode("utf-8", "replace")
    for name, value in PLANTED:
        text = with_setting(text, name, value)
    with open(key + ".pub") as f:
        text = with_setting(text, "ssh_key", f.read().strip())
    boot.write("engine-panel.txt", text.encode(), lane.out)
    lane.say("engine-panel.txt: " + ", ".join(f"{k}={v}" for k, v in PLANTED) + ", ssh_key=(the lane's)")
    config = boot.read("config.txt")
    cmdline = boot.read("cmdline.txt")
    if config is None or cmdline is None:
        raise LaneError(f"config.txt and cmdline.txt expected on the boot partition; it holds {names}")
    kernel_name, initrd_name = firmware_files(config.decode())
    files = {}
    for name in (kernel_name, initrd_name):
        data = boot.read(name)
        if data is None:
            raise LaneError(f"{name}, which config.txt names, expected on the boot partition; it holds {names}")
        files[name] = os.path.join(lane.out, name)
        with open(files[name], "wb") as f:
            f.write(data)
    line = " ".join(cmdline.decode().split())
    lane.say(f"config.txt names kernel {kernel_name}, initramfs {initrd_name}; cmdline.txt: {line}")
    return files[kernel_name], files[initrd_name], f"{line} {SERIAL}"


def screenshot(machine, path):
    machine.qmp.screendump(path)
    with open(path, "rb") as f:
        return png_to_rgb(f.read())


def size_of(rgb, reference):
    return "the screen's size" if len(rgb) == len(reference.rgb) else f"{len(rgb) // 3} pixels"


MOST_SEEN = 40  # different pictures kept of a boot


def first_frame(lane, machine, reference, name, limit):
    """Seconds from QEMU's start to the first screenshot whose still part is
    the page's; LaneError with the last look when none within limit. Each
    picture unlike the one before is kept as NAME-seen-SECONDSs.png."""
    look = os.path.join(lane.out, f"{name}-look.png")
    deadline = machine.started + limit
    seen = "no screenshot"
    kept = 0
    before = None
    distinct = 0
    while time.monotonic() < deadline:
        if not machine.alive():
            raise LaneError(f"{name}: " + machine.ended_text())
        at = time.monotonic()
        rgb = screenshot(machine, look)
        if distinct < MOST_SEEN and (before is None or len(before) != len(rgb)
                                     or difference(before, rgb)[0] > CHANNEL_TOLERANCE):
            distinct += 1
            shutil.copy(look, os.path.join(lane.out, f"{name}-seen-{round(at - machine.started):03d}s.png"))
        before = rgb
        largest, count = reference.against(rgb)
        if largest <= CHANNEL_TOLERANCE:
            shutil.copy(look, os.path.join(lane.out, f"{name}-first.png"))
            return at - machine.started
        seen = f"{count} channels off, by up to {largest} ({size_of(rgb, reference)}) at {at - machine.started:.0f} s"
        # The boot as the user would have watched it: a picture a minute.
        if at - machine.started >= KEEP_EVERY * (kept + 1):
            kept += 1
            shutil.copy(look, os.path.join(lane.out, f"{name}-at-{round(at - machine.started):03d}s.png"))
            lane.say(f"{name}: not yet the page: {seen}")
        time.sleep(max(0.0, SHOT_EVERY - (time.monotonic() - at)))
    shutil.copy(look, os.path.join(lane.out, f"{name}-last.png"))
    if len(rgb) == len(reference.rgb):
        reference.mark(rgb, reference.rgb, os.path.join(lane.out, f"{name}-last-marked.png"))
    raise LaneError(f"{name}: the page on the screen within {limit:.0f} s of the start: expected every still "
                    f"channel within {CHANNEL_TOLERANCE} of the host page's; last seen {seen}; see {name}-last.png"
                    f" (and -marked, red where it differs)")


def waiting_on_screen(lane, machine, page, name, limit):
    """Seconds from QEMU's start to the first screenshot on which every line
    and mark of the host's waiting page matches (saved as NAME-mistakes.png),
    and what matched; LaneError with the last look when none within limit."""
    look = os.path.join(lane.out, f"{name}-look.png")
    seen = "no screenshot of the screen's size"
    while time.monotonic() < machine.started + limit:
        if not machine.alive():
            raise LaneError(f"{name}: " + machine.ended_text())
        at = time.monotonic()
        rgb = screenshot(machine, look)
        if len(rgb) == len(page.rgb):
            found = page.against(rgb)
            if all(min(across, down) >= MATCHING for _, across, down, _ in found):
                shutil.copy(look, os.path.join(lane.out, f"{name}-mistakes.png"))
                return at - machine.started, found
            seen = "; ".join(f"{text[:40]!r} {across:.2f}/{down:.2f}" for text, across, down, _ in found)
        time.sleep(max(0.0, SHOT_EVERY - (time.monotonic() - at)))
    shutil.copy(look, os.path.join(lane.out, f"{name}-last.png"))
    raise LaneError(f"{name}: the waiting page with the planted mistakes on the screen within {limit:.0f} s: "
                    f"expected each line's ink to follow the host page's ({page.png_path}) by a correlation of "
                    f"{MATCHING} across and down; last seen {seen}; see {name}-last.png")


def boot_checks(lane, machine, reference, name):
    """The two screenshots of a boot: each the page's layout in its still part,
    the two different, only in the moving part. Returns the host key's
    fingerprint ssh-keyscan reads (None without)."""
    seconds = first_frame(lane, machine, reference, name, lane.args.limit)
    lane.figure(f"{name}: boot to the first frame of the page: {seconds:.0f} s (emulated)")
    time.sleep(1)
    paths = [os.path.join(lane.out, f"{name}-{which}.png") for which in ("a", "b")]
    a = screenshot(machine, paths[0])
    taken = time.monotonic()
    while True:
        time.sleep(APART)
        b = screenshot(machine, paths[1])
        apart = time.monotonic() - taken
        if difference(a, b)[0] > CHANNEL_TOLERANCE or apart >= APART_AT_MOST:
            break
    for rgb, path in ((a, paths[0]), (b, paths[1])):
        largest, count = reference.against(rgb)
        what = f"{name}: {os.path.basename(path)} is the page's layout ({reference.layout}) outside the moving part"
        if not lane.check(largest <= CHANNEL_TOLERANCE, what, f"every channel within {CHANNEL_TOLERANCE}",
                          f"{count} channels off, by up to {largest}"):
            reference.mark(rgb, reference.rgb, path.replace(".png", "-marked.png"))
    largest, count = difference(a, b)
    lane.check(largest > CHANNEL_TOLERANCE, f"{name}: the two screenshots {apart:.0f} s apart differ (values moving)",
               f"a channel off by more than {CHANNEL_TOLERANCE}", f"{count} channels off, by up to {largest}")
    fingerprint = host_key(machine.ssh_port, 300)
    lane.check(fingerprint is not None, f"{name}: ssh-keyscan reads an ED25519 host key", "a fingerprint",
               fingerprint or "none within 300 s")
    largest, count = difference(reference.still(a), reference.still(b))
    if not lane.check(largest <= CHANNEL_TOLERANCE, f"{name}: they differ only where needles and readouts move",
                      f"still part within {CHANNEL_TOLERANCE}", f"{count} channels off, by up to {largest}"):
        reference.mark(b, a, os.path.join(lane.out, f"{name}-b-against-a-marked.png"))
    return fingerprint


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the native build folder (engine-sim and the page)")
    parser.add_argument("--out", required=True, help="the results folder")
    parser.add_argument("--limit", type=float, default=900, help="seconds a boot may take to show the page")
    parser.add_argument("--screen", default="1280x800", help="the virtual screen, WIDTHxHEIGHT")
    parser.add_argument("--speed", type=float, default=1, help="the host scenario's speed for the moving part")
    parser.add_argument("image", help="the card image (.img.xz or .img)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    lane = Lane(args)
    began = time.monotonic()
    width, height = (int(v) for v in args.screen.split("x"))
    disk = os.path.join(lane.out, "disk.img")
    machine = None

    def on_signal(number, _frame):
        raise LaneError(f"stopped by signal {number}")
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGHUP, on_signal)
    try:
        lane.say(f"image: {args.image} ({os.path.getsize(args.image) / 1e6:.0f} MB)")
        reference = Reference(os.path.abspath(args.build), width, height, os.path.join(lane.out, "host"), args.speed)
        lane.say(f"host page at {width} x {height}: {reference.layout}; {reference.frame_count} frames of a round"
                 f"{' (made before from the same page)' if reference.reused else ''}, moving part "
                 f"{100 * reference.moving_pixels / (width * height):.1f} % of the screen")
        scratch_copy(args.image, disk)
        lane.say(f"scratch copy: {os.path.getsize(disk) / 1e6:.0f} MB")
        kernel, initrd, cmdline = prepare(lane, disk)
        before = digests(disk)

        def boot_and_cut(name, earlier, expected):
            """A boot's checks, the power pulled, and the partitions it changed."""
            machine = Machine(kernel, initrd, cmdline, disk, (width, height), lane.out, name, free_port())
            try:
                key = boot_checks(lane, machine, reference, name)
                lane.say("pulling the power (SIGKILL) while the page runs")
            finally:
                machine.pull_power()
            now = digests(disk)
            changed = [part for part in earlier if earlier[part] != now[part]]
            lane.check(changed == expected, f"the image's bytes after {name} and the pulled power",
                       f"changed: {', '.join(expected) or 'nothing'}", f"changed: {', '.join(changed) or 'nothing'}")
            return key, now

        # The first boot makes the card's host keys on partition 3; nothing else changes.
        first_key, after = boot_and_cut("boot1", before, ["image", "partition 3"])
        second_key, _ = boot_and_cut("boot2", after, [])
        lane.check(first_key is not None and first_key == second_key, "one host key over two boots and a power cut",
                   f"boot1's {first_key}", f"{second_key}")

        boot = BootPartition(disk, boot_offset(disk))
        text = with_setting(boot.read("engine-panel.txt").decode("utf-8", "replace"), "demo", "no")
        boot.write("engine-panel.txt", text.encode(), lane.out)
        page = WaitingPage(text, MARKS, width, height, os.path.join(lane.out, "host"))
        lane.say(f"host waiting page: {page.png_path}, mistakes: {page.mistakes}")
        machine = Machine(kernel, initrd, cmdline, disk, (width, height), lane.out, "boot3", free_port())
        # The waiting page is up within a minute or two of the start, or never.
        seconds, found = waiting_on_screen(lane, machine, page, "boot3", min(lane.args.limit, 240))
        lane.figure(f"boot3 (demo=no): the waiting page and its mistakes on the screen: {seconds:.0f} s (emulated)")
        for line, across, down, (dx, dy, scale) in found:
            lane.say(f"ok   boot3: {line!r} on the screen as on the host page: ink correlation {across:.3f} across"
                     f" (moved {dx} px, {scale:.4f} as wide), {down:.3f} down (moved {dy} px); at least {MATCHING}")
        lane.say(f"boot3: {os.path.join(lane.out, 'boot3-mistakes.png')} (look at it: the mistakes)")
        third_key = host_key(machine.ssh_port, 300)
        lane.check(third_key == first_key, "boot3: the same host key", f"boot1's {first_key}", f"{third_key}")
        machine.pull_power()
    except LaneError as error:
        lane.failures.append(str(error))
        lane.say(f"FAIL {error}")
    finally:
        if machine is not None:
            machine.pull_power()
        if os.path.exists(disk):
            os.remove(disk)
    lane.figure(f"lane duration: {time.monotonic() - began:.0f} s")
    lane.say(f"{'passed' if not lane.failures else 'FAILED: ' + str(len(lane.failures)) + ' check(s)'}; "
             f"pictures and logs in {lane.out}")
    return 0 if not lane.failures else 1


if __name__ == "__main__":
    sys.exit(main())
