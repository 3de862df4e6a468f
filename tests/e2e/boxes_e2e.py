#!/usr/bin/env python3
"""End-to-end tests of the panel's message boxes on the smallest screen the
panel is made for: each box of the panel (show-box shows them one at a time,
as the panel does) on a private Xvfb of 1,024 x 768, without and under a
window manager. Every box lies wholly on the screen, its frame included; its
button is found in the screen's picture by its colour and clicked, and the
box closes. The error reports run in a deep folder whose path they name,
with a part longer than a line. The pictures of the longest box and of the
one with the longest fixed text land in the shots folder.

    boxes_e2e.py [--manager PROGRAM] --shots FOLDER SHOW_BOX CASE
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

from harness import (Failure, Table, expect, listed, print_logs, private_display, reported, shown_window, wait_for,
                     wait_until_gone)
from harness.window_manager import WindowManager, client_rect, outer_rect

SCREEN = (1024, 768)
# SDL's box fills its button with this colour.
BUTTON_COLOUR = (105, 102, 99)
# The box with the longest text of its own, the one a user reported.
NAMED_BOX = "no-engine-sim-announced"


def boxes(program):
    """(name, caption) of each box show-box shows."""
    out = subprocess.run([program, "--list"], capture_output=True, text=True, timeout=10, check=True).stdout
    return [tuple(line.split("\t", 1)) for line in out.splitlines() if line]


def deep_folder(folder):
    """A folder of a cockpit builder's with blanks in its path and a name
    wider than any line of a box."""
    deep = os.path.join(folder, "Home Cockpit", "Engine Panel", "panel_" + "0123456789" * 12)
    os.makedirs(deep)
    return deep


def screen_picture():
    """(width, pixels) of the whole screen, 3 bytes a pixel."""
    shot = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True,
                          timeout=30).stdout
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", shot)
    expect(m is not None, "a screenshot")
    return int(m.group(1)), shot[m.end():]


def button_in(rect):
    """(x, y, width, height) on the screen of the button colour's pixels in
    rect, or None where there are none."""
    width, pixels = screen_picture()
    found = []
    x0, y0, w, h = rect
    for y in range(max(0, y0), min(SCREEN[1], y0 + h)):
        row = pixels[3 * (y * width + max(0, x0)):3 * (y * width + min(SCREEN[0], x0 + w))]
        xs = [i // 3 for i in range(0, len(row), 3) if tuple(row[i:i + 3]) == BUTTON_COLOUR]
        if xs:
            found.append((max(0, x0) + xs[0], max(0, x0) + xs[-1], y))
    if not found:
        return None
    left, right = min(f[0] for f in found), max(f[1] for f in found)
    top, bottom = found[0][2], found[-1][2]
    return left, top, right - left + 1, bottom - top + 1


def inside(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


def check_box(program, folder, name, caption, managed, shots):
    """Shows the box, checks where it and its button are, closes it with a
    click on the button; returns the box's rectangle."""
    screen = (0, 0, *SCREEN)
    with open(os.path.join(folder, f"{name}.log"), "wb") as log:
        process = subprocess.Popen([program, name], cwd=deep_folder(os.path.join(folder, name)), stdout=log,
                                   stderr=subprocess.STDOUT)
    try:
        box = wait_for(f'the box "{name}" captioned "{caption}"', lambda: shown_window(caption), 20)
        # A box SDL put partly off the screen is moved onto it once shown.
        placed = []

        def on_screen():
            placed[:] = [outer_rect(box[0]) if managed else client_rect(box[0])]
            return placed[0] is not None and inside(placed[0], screen)

        try:
            wait_for(f'the box "{name}" wholly on the screen', on_screen, 5)
        except Failure:
            expect(False, f'the box "{name}" on the screen', screen, placed[0])
        rect, client = placed[0], client_rect(box[0])
        button = wait_for(f'the button of the box "{name}" drawn', lambda: button_in(client), 5)
        expect(inside(button, client) and button[2] >= 20 and button[3] >= 10,
               f'the button of the box "{name}" inside it', client, button)
        if shots:
            subprocess.run(["import", "-window", "root", os.path.join(shots, f"boxes-{name}.png")], timeout=30)
        subprocess.run(["xdotool", "mousemove", str(button[0] + button[2] // 2), str(button[1] + button[3] // 2),
                        "click", "1"], capture_output=True, timeout=10)
        expect(wait_until_gone(box[0], 5), f'the box "{name}" closed by a click on its button')
        code = process.wait(timeout=10)
        wanted = 1 if name.startswith("report-") else 0
        expect(code == wanted, f'exit code after the box "{name}"', wanted, code)
        return rect
    finally:
        if process.poll() is None:
            process.kill()
            process.wait(timeout=10)


def boxes_fit(program, folder, managed, shots):
    shown = {}
    for name, caption in boxes(program):
        shown[name] = check_box(program, folder, name, caption, managed, shots)
        print(f"{name}: {shown[name][2]} x {shown[name][3]} at ({shown[name][0]}, {shown[name][1]})")
    expect(NAMED_BOX in shown, f'a box "{NAMED_BOX}"', NAMED_BOX, sorted(shown))
    if shots:
        # Only the pictures a person looks at stay.
        largest = max(shown, key=lambda n: shown[n][2] * shown[n][3])
        for name in shown:
            picture = os.path.join(shots, f"boxes-{name}.png")
            if name in (largest, NAMED_BOX):
                kept = os.path.join(shots, f"boxes-{'managed-' if managed else ''}{name}.png")
                os.replace(picture, kept)
                print(f"picture of the box {name}: {kept}")
            else:
                os.remove(picture)


CASES = {"fit_the_screen": lambda program, folder, shots: boxes_fit(program, folder, False, shots)}
MANAGED_CASES = {"fit_the_screen": lambda program, folder, shots: boxes_fit(program, folder, True, shots)}
# SDL's box on Linux only: Windows wraps a box's text itself.
TABLES = (
    Table("boxes", CASES, ("--shots", "{shots}", "{show_box}"), "boxes.", ("native",)),
    Table("managed", MANAGED_CASES, ("--manager", "openbox", "--shots", "{shots}", "{show_box}"), "openbox.boxes.",
          ("native",)),
)


def main():
    if listed(TABLES, sys.argv):
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--manager", help="window manager program to run the case under")
    parser.add_argument("--shots", help="folder for the pictures of the boxes")
    parser.add_argument("program")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    program = os.path.abspath(args.program)
    folder = tempfile.mkdtemp(prefix="boxes-e2e-")

    def run():
        with private_display(*SCREEN):
            if args.manager:
                with WindowManager(args.manager, os.path.join(folder, "manager.log")):
                    MANAGED_CASES[args.case](program, folder, args.shots)
            else:
                CASES[args.case](program, folder, args.shots)

    try:
        status = reported(args.case, run)
        if status:
            print_logs(folder)
        return status
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
