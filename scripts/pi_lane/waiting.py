"""What the card's waiting page must show, made on this PC from the same
settings file: read-settings gives the mistakes, the kiosk's launcher (with
the kiosk test's stand-ins for cage, cog and the finder) the page, headless
Chromium draws it at the card's screen size and says where each line of it
is. A line is on the card's screen when its ink, summed per column and per
row inside the line's box, follows the host's: the same words at the same
place give the same profile whatever the two browsers' anti-aliasing, other
text or none does not. No OCR.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "tests", "pi"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from harness.chromium import Chromium, png_to_rgb  # noqa: E402
from kiosk_test import Kiosk  # noqa: E402

from .qemu import LaneError  # noqa: E402

READ_SETTINGS = os.path.join(ROOT, "pi", "root", "usr", "lib", "engine-panel-pi", "read-settings")
INK = 60            # a pixel is ink when a channel is above this (the page is on black)
SHIFT = 4           # pixels a line may sit off the host's place, each way
MATCHING = 0.8      # the least correlation of a line's profiles with the host's
STRETCHES = [1 + k / 400 for k in range(-12, 13)]  # a line's width on the card against the host's: 0.97 to 1.03
WORD_SHIFT = 8      # ... a word, which the line's width moves more
# [text, x, y, w, h] of the title and each listed mistake, in the page's
# order, then of the first place each of the marks is written in a mistake.
LINES = """(marks => {
  const box = (text, r) => [text, Math.floor(r.left), Math.floor(r.top), Math.ceil(r.width), Math.ceil(r.height)];
  const lines = [...document.querySelectorAll('body > div > p:first-child, .mistakes li')];
  const found = lines.map(e => box(e.textContent, e.getBoundingClientRect()));
  for (const mark of marks) {
    const li = lines.find(e => e.tagName === 'LI' && e.textContent.includes(mark));
    if (!li) return null;
    const range = document.createRange();
    const at = li.firstChild.textContent.indexOf(mark);
    range.setStart(li.firstChild, at);
    range.setEnd(li.firstChild, at + mark.length);
    found.push(box(mark, range.getBoundingClientRect()));
  }
  return found;
})"""


def mistakes_of(settings):
    """The lines read-settings writes for the screen of this settings text."""
    folder = tempfile.mkdtemp(prefix="pi-lane-settings-")
    try:
        path = os.path.join(folder, "engine-panel.txt")
        with open(path, "w") as f:
            f.write(settings)
        out = os.path.join(folder, "run")
        os.mkdir(out)
        done = subprocess.run([READ_SETTINGS, path, out], capture_output=True, timeout=60)
        if done.returncode != 0:
            raise LaneError(f"read-settings on the host: exit {done.returncode}: {done.stderr.decode()[-500:]}")
        with open(os.path.join(out, "mistakes.txt")) as f:
            return f.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def page_of(mistakes):
    """The waiting page's HTML as the kiosk makes it with these mistakes."""
    kiosk = Kiosk(None, [], mistakes=mistakes)
    try:
        if not kiosk.wait_for_pages(1, limit=20):
            raise LaneError("the kiosk's launcher on the host showed no page within 20 s")
        return kiosk.waiting_html()
    finally:
        kiosk.stop()
        shutil.rmtree(kiosk.folder, ignore_errors=True)


def ink(rgb, width, box):
    """(column sums, row sums) of the ink inside box (x, y, w, h)."""
    x, y, w, h = box
    columns, rows = [0] * w, [0] * h
    for r in range(h):
        at = ((y + r) * width + x) * 3
        line = rgb[at:at + w * 3]
        for c in range(w):
            if max(line[3 * c:3 * c + 3]) > INK:
                columns[c] += 1
                rows[r] += 1
    return columns, rows


def correlation(a, b):
    n = len(a)
    mean_a, mean_b = sum(a) / n, sum(b) / n
    da = [v - mean_a for v in a]
    db = [v - mean_b for v in b]
    norm = (sum(v * v for v in da) * sum(v * v for v in db)) ** 0.5
    return sum(p * q for p, q in zip(da, db)) / norm if norm else 0.0


def smoothed(profile, reach=2):
    """profile averaged over 2 * reach + 1 neighbours: the two browsers'
    anti-aliasing differs by a pixel or so."""
    n = len(profile)
    return [sum(profile[max(0, i - reach):i + reach + 1]) / (min(n, i + reach + 1) - max(0, i - reach))
            for i in range(n)]


def best_correlation(host, card, scales, reach=SHIFT):
    """The highest correlation of card's profile with host's, card's taken
    at host's places moved by up to reach entries and stretched about the
    middle by each of scales (the browsers' text differs in width by a
    percent or so); and the shift and scale of it."""
    host, card = smoothed(host), smoothed(card)
    n = len(host)
    best = (-1.0, 0, 1.0)
    for scale in scales:
        for shift in range(-reach, reach + 1):
            picked = [card[min(n - 1, max(0, round((i - n / 2) * scale + n / 2 + shift)))] for i in range(n)]
            best = max(best, (correlation(host, picked), shift, scale))
    return best


class WaitingPage:
    """The waiting page for a settings text at width x height: html, the
    host's picture (png, rgb), its lines and the marks' places in them
    [(text, box, reach)]. marks: words of the planted mistakes, each
    checked on its own (a whole line is mostly the words every mistake has)."""

    def __init__(self, settings, marks, width, height, folder):
        self.width, self.height = width, height
        self.mistakes = [line for line in mistakes_of(settings).splitlines() if line.strip()]
        self.html = page_of("".join(line + "\n" for line in self.mistakes))
        os.makedirs(folder, exist_ok=True)
        page = os.path.join(folder, "waiting.html")
        with open(page, "w") as f:
            f.write(self.html)
        self.png_path = os.path.join(folder, "waiting.png")
        with Chromium(width, height) as browser:
            browser.open("file://" + page)
            browser.evaluate("document.fonts.ready.then(() => 0)")
            found = browser.evaluate(f"{LINES}({json.dumps(list(marks))})")
            png = browser.screenshot()
        with open(self.png_path, "wb") as f:
            f.write(png)
        self.rgb = png_to_rgb(png)
        if found is None:
            raise LaneError(f"the host's waiting page lists not every one of {marks}: {self.mistakes}")
        # Each box grown by SHIFT on every side, within the screen, so that
        # a line a few pixels off still lies whole inside it.
        self.lines = []
        for index, (text, x, y, w, h) in enumerate(found):
            reach = SHIFT if index < len(found) - len(marks) else WORD_SHIFT
            left, top = max(0, x - reach), max(0, y - reach)
            right, bottom = min(width, x + w + reach), min(height, y + h + reach)
            self.lines.append((text, (left, top, right - left, bottom - top), reach))

    def against(self, rgb):
        """[(text, column correlation, row correlation, shifts)] of each line."""
        if len(rgb) != len(self.rgb):
            raise LaneError(f"the card's screen is {len(rgb) // 3} pixels, the host page {len(self.rgb) // 3}")
        found = []
        for text, box, reach in self.lines:
            host_columns, host_rows = ink(self.rgb, self.width, box)
            card_columns, card_rows = ink(rgb, self.width, box)
            across, dx, scale = best_correlation(host_columns, card_columns, STRETCHES, reach)
            down, dy, _ = best_correlation(host_rows, card_rows, (1.0,), reach)
            found.append((text, across, down, (dx, dy, scale)))
        return found
