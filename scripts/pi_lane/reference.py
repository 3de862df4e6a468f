"""What the card's screen must show, made on this PC: the host build's
engine-sim runs its scenario and serves the page, headless Chromium shows it
at the card's screen size, and one round of the scenario tells which pixels
the needles and readouts ever touch (the moving part). Everything else must
be the same on the card, within the page tests' tolerance; pictures are
compared with the end-to-end harness's own functions.
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))

from harness import bin_folder, difference  # noqa: E402
from harness.chromium import Chromium, png_to_rgb  # noqa: E402
from page_e2e import CHANNEL_TOLERANCE, WebSim, page_ready  # noqa: E402

from .qemu import LaneError  # noqa: E402

ROUND_SECONDS = 180.0  # the scenario's round at speed 1
# A round sampled about six times a second: a needle moves about its own
# width between two frames, rarely more where it runs fastest; slivers up to
# CLOSE pixels wide between its places are filled, and the moving part is
# widened by GROW pixels.
CLOSE = 4
GROW = 2
FOLD = 60  # frames ImageMagick folds into the running extremes at a time


def rgb_to_png(rgb, width, height, path):
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-", path], input=rgb, check=True,
                   timeout=60)


def made_from(build, width, height, speed):
    """What a reference depends on: the page's files (less the package id
    that each link of the page writes anew), engine-sim, this file, the size
    and the speed; a reference made from the same is used again."""
    h = hashlib.sha256(f"{width}x{height} {speed}".encode())
    programs = bin_folder(build)
    web = os.path.join(programs, "web")
    paths = [os.path.join(web, n) for n in sorted(os.listdir(web))]
    for path in paths + [os.path.join(programs, "engine-sim"), os.path.abspath(__file__)]:
        with open(path, "rb") as f:
            h.update(hashlib.sha256(re.sub(rb'"package_uuid":"[^"]*"', b"", f.read())).digest())
    return h.hexdigest()


def gray_of(path):
    return subprocess.run(["convert", path, "-depth", "8", "gray:-"], capture_output=True, check=True,
                          timeout=60).stdout


class Reference:
    """The page at width x height: one frame (png, rgb), the dial areas
    (x, y, w, h), the layout's name, and keep: per colour channel 0xFF where
    the picture must stand still, 0x00 in the moving part."""

    def __init__(self, build, width, height, folder, speed):
        self.width, self.height = width, height
        os.makedirs(folder, exist_ok=True)
        self.png_path = os.path.join(folder, "reference.png")
        self.mask_path = os.path.join(folder, "moving.png")
        made = os.path.join(folder, "reference.json")
        key = made_from(build, width, height, speed)
        try:
            with open(made) as f:
                facts = json.load(f)
            self.reused = facts.pop("key") == key
        except (OSError, ValueError, KeyError):
            self.reused = False
        if not self.reused:
            facts = self._make(build, folder, speed)
        self.__dict__.update(facts)
        self.areas = [tuple(area) for area in self.areas]
        self.rgb = png_to_rgb(open(self.png_path, "rb").read())
        if len(self.rgb) != width * height * 3:
            raise LaneError(f"the host page's screenshot: expected {width} x {height}, got {len(self.rgb) // 3} pixels")
        moving = gray_of(self.mask_path)
        self.moving_pixels = sum(1 for v in moving if v)
        self.keep = bytes(0 if v else 0xFF for v in moving for _ in range(3))
        self._keep_number = int.from_bytes(self.keep, "big")
        outside = self.moving_outside_areas(moving)
        if outside:
            raise LaneError(f"the host page moves outside its dial areas {self.areas}: {outside} pixels")
        if not self.reused:
            with open(made, "w") as f:
                json.dump(dict(facts, key=key), f)

    def _make(self, build, folder, speed):
        """One round of the scenario on the page: reference.png, moving.png
        and the facts of the layout."""
        frames = os.path.join(folder, "frames")
        shutil.rmtree(frames, ignore_errors=True)
        os.makedirs(frames)
        sim = WebSim(os.path.join(bin_folder(build), "engine-sim"), folder, False, ["--web", "0", "--speed", str(speed)])
        try:
            with Chromium(self.width, self.height) as browser:
                page_ready(browser, sim.port)
                paths = []
                end = time.monotonic() + ROUND_SECONDS / speed
                while time.monotonic() < end:
                    paths.append(os.path.join(frames, f"{len(paths):04d}.png"))
                    with open(paths[-1], "wb") as f:
                        f.write(browser.screenshot())
                plan = browser.evaluate("panelPlan()")
                canvas = [round(v) for v in browser.evaluate(
                    "(r => [r.left, r.top, r.width, r.height])"
                    "(document.getElementById('panel').getBoundingClientRect())")]
        finally:
            sim.stop()
        if plan:
            facts = {"layout": "dials " + ", ".join(view["dial"] for view in plan),
                     "areas": [(v["target"][0], v["target"][1], v["target"][2], v["target"][2]) for v in plan]}
        else:
            facts = {"layout": "the panel", "areas": [canvas]}
        facts["frame_count"] = len(paths)
        shutil.copy(paths[len(paths) // 2], self.png_path)
        self._moving_part(paths, folder)
        shutil.rmtree(frames, ignore_errors=True)
        return facts

    def _moving_part(self, paths, folder):
        """Each channel's lowest and highest value over the frames; a pixel
        whose range exceeds the tolerance in any channel moves."""
        low, high = os.path.join(folder, "low.png"), os.path.join(folder, "high.png")
        for start in range(0, len(paths), FOLD):
            chunk = paths[start:start + FOLD]
            for path, op in ((low, "min"), (high, "max")):
                before = [path] if start else []
                subprocess.run(["convert", *before, *chunk, "-evaluate-sequence", op, path], check=True, timeout=300)
        threshold = 100.0 * CHANNEL_TOLERANCE / 255
        subprocess.run(["convert", high, low, "-compose", "difference", "-composite", "-separate",
                        "-evaluate-sequence", "max", "-threshold", f"{threshold}%",
                        "-morphology", "Close", f"Disk:{CLOSE}", "-morphology", "Dilate", f"Square:{GROW}",
                        "-depth", "8", self.mask_path],
                       check=True, timeout=300)
        os.remove(low)
        os.remove(high)

    def moving_outside_areas(self, moving):
        inside = bytearray(self.width * self.height)
        for x, y, w, h in self.areas:
            for row in range(max(0, y - GROW), min(self.height, y + h + GROW)):
                left, right = max(0, x - GROW), min(self.width, x + w + GROW)
                inside[row * self.width + left:row * self.width + right] = b"\1" * (right - left)
        return sum(1 for m, i in zip(moving, inside) if m and not i)

    def still(self, rgb):
        """rgb with the moving part blacked out."""
        return (int.from_bytes(rgb, "big") & self._keep_number).to_bytes(len(rgb), "big")

    def against(self, rgb):
        """(largest channel difference, channels differing) of rgb's still
        part against the page's; (255, n) for a picture of another size."""
        return difference(self.still(rgb), self.still(self.rgb))

    def mark(self, rgb, other, path):
        """A picture of rgb with the channels of its still part that differ
        from other's by more than the tolerance in red, for the user."""
        a, b = self.still(rgb), self.still(other)
        out = bytearray(rgb)
        for i in range(0, len(a), 3):
            if max(abs(a[i + c] - b[i + c]) for c in range(3)) > CHANNEL_TOLERANCE:
                out[i:i + 3] = b"\xff\x00\x00"
        rgb_to_png(bytes(out), self.width, self.height, path)


__all__ = ["CHANNEL_TOLERANCE", "Reference", "difference", "png_to_rgb", "rgb_to_png"]
