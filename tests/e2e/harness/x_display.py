"""The X display that DISPLAY names, as the cases see it: its top windows by
name, the keyboard focus, xdotool, and the pixels on the screen.
"""

import contextlib
import math
import os
import re
import subprocess
import time

from .checks import Failure, expect, wait_for


def top_windows():
    """(id, name, x, y, width, height) of the root window's named children."""
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, timeout=10).stdout
    windows = []
    for line in out.splitlines():
        m = re.match(r'\s+(0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', line)
        if m:
            windows.append((m.group(1), m.group(2), int(m.group(5)), int(m.group(6)),
                            int(m.group(3)), int(m.group(4))))
    return windows


def window_named(name):
    return next((w for w in top_windows() if w[1] == name), None)


def viewable(window_id):
    out = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True, timeout=10).stdout
    return "Map State: IsViewable" in out


def shown_window(name):
    """The window once it is on the screen (a window made hidden is listed earlier)."""
    window = window_named(name)
    return window if window and viewable(window[0]) else None


# xdotool's key options that take a value, so that what follows them is no key.
_KEY_OPTIONS_WITH_VALUE = {"--window", "--delay", "--repeat", "--repeat-delay"}


def xdotool(*args):
    # xdotool reports an X error when a key's window is gone once it was handled.
    subprocess.run(["xdotool", *args], capture_output=True, timeout=10)
    if args and args[0] == "key":
        # When the window went at the press (F12's re-creation, Escape's end),
        # xdotool gives up before the release and the server keeps the key
        # down: its auto-repeat then presses it into every later window. A
        # release of a key that is up is dropped by the server.
        subprocess.run(["xdotool", "keyup", *_keys_named(args[1:])], capture_output=True, timeout=10)


def _keys_named(key_args):
    keys, skip = [], False
    for word in key_args:
        if skip:
            skip = False
        elif word in _KEY_OPTIONS_WITH_VALUE:
            skip = True
        elif not word.startswith("--"):
            keys.append(word)
    return keys


def focused_window():
    out = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True, timeout=10).stdout.strip()
    return int(out) if out.isdigit() else None


def wait_until_gone(window_id, seconds):
    try:
        wait_for("window closing", lambda: all(w[0] != window_id for w in top_windows()), seconds)
        return True
    except Failure:
        return False


def green_in_middle(window):
    """Green pixels of an overlay in the 20 x 20 pixels at the window's centre
    (the dials leave none there)."""
    shot = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                          timeout=30).stdout
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", shot)
    expect(m is not None, "a screenshot")
    width, pixels = int(m.group(1)), shot[m.end():]
    cx, cy = window[2] + window[4] // 2, window[3] + window[5] // 2
    count = 0
    for y in range(cy - 10, cy + 10):
        for x in range(cx - 10, cx + 10):
            r, g, b = pixels[3 * (y * width + x):3 * (y * width + x) + 3]
            count += g >= 96 and g > 2 * r and g > 2 * b
    return count


OVERLAY_SHOWN = 20  # green pixels at the centre at least


def client_pixels(window):
    """The window's contents as bytes."""
    shot = subprocess.run(["import", "-window", window[0], "-depth", "8", "rgb:-"], capture_output=True,
                          timeout=30).stdout
    expect(len(shot) > 0, "a screenshot of the window")
    return shot


def readout_colours(window, pixels, x, y, chars):
    """Red, amber and white pixels of the readout printed at (x, y) of the
    text plane, chars wide, in the window's pixels."""
    width, height = window[4], window[5]
    f = 1 / math.tan(math.radians(22.5))
    aspect = width / height

    def column(u):
        return int((u * f / 22 / aspect + 1) * width / 2)

    def row(v):
        return int((1 - v * f / 22) * height / 2)

    red = amber = white = 0
    for py in range(row(y + 0.52), row(y)):
        for px in range(column(x), column(x + 0.32 * chars)):
            r, g, b = pixels[3 * (py * width + px):3 * (py * width + px) + 3]
            red += r > 150 and g < 90 and b < 90
            amber += r > 150 and 90 <= g < 220 and b < 60
            white += r > 150 and g > 150 and b > 150
    return red, amber, white


def steady_pixels(window, unwanted):
    """The window's pixels when two looks half a second apart agree and
    differ from unwanted; nothing otherwise."""
    first = client_pixels(window)
    time.sleep(0.5)
    return first if first != unwanted and client_pixels(window) == first else None


def difference(picture, wanted):
    """The largest difference in a colour channel, and how many channels differ."""
    if len(picture) != len(wanted):
        return 255, max(len(picture), len(wanted))
    diffs = [abs(a - b) for a, b in zip(picture, wanted) if a != b]
    return max(diffs, default=0), len(diffs)


@contextlib.contextmanager
def private_display(width, height):
    """A private Xvfb of width x height named by DISPLAY while inside, for
    pictures larger than the tests' display; the old DISPLAY after."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24", "-nolisten",
                             "tcp", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write)
    old = os.environ.get("DISPLAY")
    try:
        with os.fdopen(read) as f:
            number = f.readline().strip()
        expect(number.isdigit(), "a private Xvfb's display number", "a number", number)
        os.environ["DISPLAY"] = f":{number}"
        yield
    finally:
        if old is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = old
        xvfb.terminate()
        xvfb.wait(timeout=10)
