#!/usr/bin/env python3
"""End-to-end tests of the panel program: the real program in a temporary
folder with its settings file and icon, driven through the X display named by
DISPLAY (a private Xvfb without window manager), natively or as the Windows
build under Wine; the managed cases under a window manager that the driver
starts for the case and ends with it.

    panel_e2e.py [--wine] [--assets FOLDER] [--manager PROGRAM] PROGRAM CASE

Every wait is bounded; a message box is found by its caption, checked and
closed, and whatever is left running at the end is killed. The placement-key
cases send keys through XTEST to the window that has the keyboard focus, as a
keyboard does, and need the generated pictures (--assets) for real frames.
"""

import argparse
import contextlib
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

from window_manager import StaleManagerCheck, WindowManager, client_rect, frame_extents, outer_rect
from x_keys import AutoRepeat, KeyPressCounter

TITLE = "KELPA Engine Panel v1.0 - Freeware         [FSUIPC]"
ERROR_CAPTION = "Application Error"
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
# Under Wine the placement-key cases run the program under this name, whose
# windows Wine leaves unmanaged (scripts/wine-unmanaged): without a window
# manager Wine's managed windows never get the keyboard focus.
UNMANAGED_PROGRAM = "engine-panel-unmanaged.exe"
# A fast keyboard: auto-repeat after 250 ms, then every 33 ms (30 a second).
REPEAT_DELAY_MS, REPEAT_INTERVAL_MS = 250, 33


class Failure(Exception):
    pass


class CannotRun(Exception):
    """What this machine lacks for a case: a failure too, never a skip."""


def expect(condition, what, expected=None, actual=None):
    if not condition:
        detail = "" if expected is None and actual is None else f": expected {expected!r}, got {actual!r}"
        raise Failure(what + detail)


def small_icon():
    """A 16 x 16 icon, 32 bits per pixel, stored as a bitmap."""
    size = 16
    pixels = struct.pack("<I", 0xFF2080C0) * (size * size)
    mask = bytes(4 * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22) + image


def settings_text(x, y, width, height, border="Y"):
    return f"[WINDOW]\r\nX={x}\r\nY={y}\r\n[WINSIZE]\r\nWIDTH={width}\r\nHEIGHT={height}\r\n" \
           f"[WINBORDER]\r\nACTIVE={border}\r\n"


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


def wait_for(what, probe, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = probe()
        if result:
            return result
        time.sleep(0.1)
    raise Failure(f"{what} did not happen within {seconds} s")


def window_named(name):
    return next((w for w in top_windows() if w[1] == name), None)


def viewable(window_id):
    out = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True, timeout=10).stdout
    return "Map State: IsViewable" in out


def shown_window(name):
    """The window once it is on the screen (a window made hidden is listed earlier)."""
    window = window_named(name)
    return window if window and viewable(window[0]) else None


def xdotool(*args):
    # xdotool reports an X error when a key's window is gone once it was handled.
    subprocess.run(["xdotool", *args], capture_output=True, timeout=10)


class Panel:
    """The program started in a folder, its output going to a file. With
    keys, under Wine: unmanaged windows, and the keys that reach the program
    are traced in its output."""

    def __init__(self, program, folder, wine, env_changes=None, keys=False):
        self.wine = wine
        self.log_path = os.path.join(folder, "output.log")
        env = dict(os.environ)
        if wine:
            env.setdefault("WINEPREFIX", "/tmp/engine-panel-wineprefix")
            env["WINEDEBUG"] = "-all,err+module,trace+msgbox" + (",trace+key" if keys else "")
            # No debugger on a crash (as in scripts/wine-run): it would wait for ever.
            env["WINEDLLOVERRIDES"] = "mscoree,mshtml=;winedbg.exe=d"
            if keys:
                program = shutil.copy(program, os.path.join(folder, UNMANAGED_PROGRAM))
                subprocess.run([os.path.join(SCRIPTS, "wine-unmanaged"), UNMANAGED_PROGRAM], env=env,
                               capture_output=True, timeout=120, check=True)
        env.update(env_changes or {})
        env = {k: v for k, v in env.items() if v is not None}
        command = ["wine", program] if wine else [program]
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(command, cwd=folder, env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True)
        # Wine's first start in a new prefix takes about 15 s.
        self.start_limit = 90 if wine else 15

    def wait_exit(self, seconds):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end within {seconds} s")

    def output(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def box_texts(self):
        """Texts of the message boxes the program showed."""
        out = self.output()
        if not self.wine:
            return [out]
        texts = []
        for m in re.finditer(r'MSGBOX_OnInit L"((?:[^"\\]|\\.)*)"', out):
            texts.append(re.sub(r'\\(.)', lambda e: {"r": "\r", "n": "\n"}.get(e.group(1), e.group(1)),
                                m.group(1)))
        return texts

    def key_downs_received(self, keysym):
        """Under Wine: the presses of a key (X keysym) that reached the program."""
        return len(re.findall(rf"X11DRV_KeyEvent KeyPress : keysym={keysym:x} ", self.output()))

    def stop(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(timeout=10)
        self.log.close()


def process_states(pid):
    """ps's line for the process pid and each of its children (a message box
    runs in a child of its own): state and what each waits in."""
    out = subprocess.run(["ps", "-eo", "pid=,ppid=,stat=,wchan:24=,args="], capture_output=True, text=True,
                         timeout=10).stdout
    return "\n".join(line for line in out.splitlines() if str(pid) in line.split()[:2])


def close_box(panel, caption):
    """Finds the box by its caption, closes it with Return and returns its id."""
    try:
        box = wait_for(f'a box captioned "{caption}"', lambda: shown_window(caption), panel.start_limit)
    except Failure as failure:
        raise Failure(f"{failure}; the program's processes then:\n{process_states(panel.process.pid)}") from None
    xdotool("key", "--window", box[0], "Return")
    if not wait_until_gone(box[0], 3):
        xdotool("windowfocus", box[0])
        xdotool("key", "Return")
    expect(wait_until_gone(box[0], 5), f'the box "{caption}" closes')
    return box


def exit_code_after_last_box(panel, seconds):
    """The exit code of a program whose last box was just closed; a program
    still running then (as behind another box) fails, naming what it shows."""
    try:
        return panel.wait_exit(seconds)
    except Failure:
        shown = [w[1] for w in top_windows() if viewable(w[0])]
        raise Failure(f"after the box: expected the program ended within {seconds} s, got it still running "
                      f"with these windows shown: {shown!r}")


def wait_until_gone(window_id, seconds):
    try:
        wait_for("window closing", lambda: all(w[0] != window_id for w in top_windows()), seconds)
        return True
    except Failure:
        return False


def settings_path_as_program_sees_it(folder, wine):
    if wine:
        return "Z:" + folder.replace("/", "\\") + "\\ZANTO.INI"
    return os.path.join(folder, "ZANTO.INI")


def decorations(outer, window):
    """Frame and caption sizes from a bordered window's outer and client size."""
    frame = (outer[0] - window[4]) // 2
    caption = outer[1] - window[5] - 2 * frame
    return frame, caption


def prepare(folder, settings, icon=True):
    write(folder, "ZANTO.INI", settings)
    if icon:
        write(folder, "plane2.ico", small_icon())


def end_with_escape(panel, window):
    # A key sent before the window has taken the focus can be cancelled by the
    # key-state check SDL makes when the focus arrives: send it again then.
    code = None
    for _ in range(6):
        xdotool("key", "--window", window[0], "Escape")
        try:
            code = panel.wait_exit(5)
            break
        except Failure:
            continue
    # xdotool gives up before the release when the window went at the press:
    # the server would keep Escape down for the next case.
    xdotool("keyup", "Escape")
    expect(code == 0, "exit code after Escape", 0, code)


def prepare_with_pictures(folder, settings, assets):
    prepare(folder, settings)
    for name in os.listdir(assets):
        if name.endswith((".txr", ".bmp")):
            shutil.copy(os.path.join(assets, name), folder)


def focused_window():
    out = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True, timeout=10).stdout.strip()
    return int(out) if out.isdigit() else None


def focused_panel(rect=None):
    """The shown panel window when it has the keyboard focus (and, if given,
    the rectangle x, y, width, height)."""
    window = shown_window(TITLE)
    if window is None or focused_window() != int(window[0], 16):
        return None
    return window if rect is None or window[2:] == rect else None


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


def start_for_keys(program, folder, wine, settings, assets):
    prepare_with_pictures(folder, settings, assets)
    panel = Panel(program, folder, wine, keys=True)
    window = wait_for("the panel window with the keyboard focus", focused_panel, panel.start_limit)
    return panel, window


def hold(key, seconds):
    """Holds a key down with the server's auto-repeat at the fast keyboard's
    rate; returns how many key-downs the server produced."""
    with AutoRepeat(REPEAT_DELAY_MS, REPEAT_INTERVAL_MS), KeyPressCounter() as counter:
        xdotool("keydown", key)
        time.sleep(seconds)
        xdotool("keyup", key)
    return counter.presses


def steps_taken(panel, keysym, produced):
    """The key-downs the program received: natively every one the server
    produced; under Wine those that reached it (Wine gives keys pressed while
    a window is being rebuilt to no window)."""
    if not panel.wine:
        return produced
    received = panel.key_downs_received(keysym)
    print(f"the server produced {produced} key-downs, {received} reached the program under Wine")
    return received


def wait_for_settings(panel, folder, wanted, seconds):
    try:
        wait_for("the settings file", lambda: read(folder, "ZANTO.INI") == wanted, seconds)
    except Failure:
        expect(panel.process.poll() is None, "the program is still running", None, panel.process.returncode)
        expect(False, "settings", wanted, read(folder, "ZANTO.INI"))


def geometry_of(settings):
    """X, Y, WIDTH and HEIGHT in a settings file's bytes."""
    values = dict(re.findall(rb"^(X|Y|WIDTH|HEIGHT)=(-?\d+)\r?$", settings, re.M))
    return tuple(int(values[k]) for k in (b"X", b"Y", b"WIDTH", b"HEIGHT"))


def settled_settings(panel, folder, seconds, quiet=0.6):
    """The settings file once it has stayed unchanged for quiet seconds, and
    when it last changed."""
    deadline = time.monotonic() + seconds
    last, changed = read(folder, "ZANTO.INI"), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.02)
        now = read(folder, "ZANTO.INI")
        if now != last:
            last, changed = now, time.monotonic()
        elif time.monotonic() - changed >= quiet:
            return last, changed
    expect(panel.process.poll() is None, "the program is still running", None, panel.process.returncode)
    raise Failure(f"the settings file still changed after {seconds} s")


# --- cases -------------------------------------------------------------------

def case_bordered(program, folder, wine):
    """Opens at the stored place and size, stores a window-system move, ends on Escape."""
    x, y, width, height = 100, 80, 360, 280
    prepare(folder, settings_text(x, y, width, height).encode())
    panel = Panel(program, folder, wine)
    try:
        window = wait_for("the panel window", lambda: shown_window(TITLE), panel.start_limit)
        frame, caption = decorations((width, height), window)
        if not wine:
            expect((frame, caption) == (0, 0), "no decorations without window manager", (0, 0), (frame, caption))
        expect(frame >= 0 and caption >= 0, "decorations fit in the stored size", ">= 0", (frame, caption))
        expect(window[2:4] == (x + frame, y + frame + caption), "client area at the stored place",
               (x + frame, y + frame + caption), window[2:4])

        xdotool("windowmove", window[0], str(x + frame + 37), str(y + frame + caption + 23))
        moved = settings_text(x + 37, y + 23, width, height).encode()
        try:
            wait_for("the move stored", lambda: read(folder, "ZANTO.INI") == moved, 10)
        except Failure:
            expect(False, "settings after the move", moved, read(folder, "ZANTO.INI"))

        end_with_escape(panel, window)
    finally:
        panel.stop()


def opens_at_stored_rectangle(program, folder, wine, rect, border):
    """The window covers exactly the stored rectangle (no frame drawn), and Escape ends the program."""
    prepare(folder, settings_text(*rect, border=border).encode())
    panel = Panel(program, folder, wine)
    try:
        window = wait_for("the panel window", lambda: shown_window(TITLE), panel.start_limit)
        expect(window[2:] == rect, "window rectangle", rect, window[2:])
        end_with_escape(panel, window)
    finally:
        panel.stop()


def case_borderless(program, folder, wine):
    """A borderless window covers exactly the stored rectangle."""
    opens_at_stored_rectangle(program, folder, wine, (200, 150, 256, 128), "N")


def case_missing_icon(program, folder, wine):
    """Without plane2.ico the error report ends the program with exit code 1."""
    prepare(folder, settings_text(100, 80, 360, 280).encode(), icon=False)
    panel = Panel(program, folder, wine)
    try:
        close_box(panel, ERROR_CAPTION)
        code = panel.wait_exit(30)
        expect(code == 1, "exit code after the error report", 1, code)
        expect(window_named(TITLE) is None, "no panel window left")
        texts = panel.box_texts()
        expect(any("Exception EFOpenError" in t and "plane2.ico" in t for t in texts),
               "the report names the error and the file", "EFOpenError ... plane2.ico", texts)
    finally:
        panel.stop()


def case_bad_integer(program, folder, wine):
    """A window position that is no integer ends the start-up in the error report."""
    prepare(folder, b"[WINDOW]\r\nX=12a\r\nY=0\r\n")
    panel = Panel(program, folder, wine)
    try:
        close_box(panel, ERROR_CAPTION)
        code = panel.wait_exit(30)
        expect(code == 1, "exit code after the error report", 1, code)
        expect(window_named(TITLE) is None, "no panel window was made")
        texts = panel.box_texts()
        wanted = "'12a' is not a valid integer value."
        expect(any("Exception EConvertError" in t and wanted in t for t in texts),
               "the report names the error and its message", "EConvertError ... " + wanted, texts)
    finally:
        panel.stop()


@contextlib.contextmanager
def read_only(path, wine):
    """The file read-only for the program while in use."""
    os.chmod(path, 0o444)
    immutable = False
    if wine and os.geteuid() == 0:
        # Wine running as root writes files without write permission; an
        # immutable file is read-only for root too.
        immutable = subprocess.run(["chattr", "+i", path], capture_output=True).returncode == 0
        if not immutable:
            raise CannotRun("no read-only file for root here (chattr +i refused)")
    try:
        yield
    finally:
        if immutable:
            subprocess.run(["chattr", "-i", path], capture_output=True)


def case_read_only(program, folder, wine):
    """A read-only settings file ends the program at the first stored move."""
    content = settings_text(100, 80, 360, 280).encode()
    path = os.path.join(folder, "ZANTO.INI")
    prepare(folder, content)
    with read_only(path, wine):
        panel = Panel(program, folder, wine)
        try:
            window = wait_for("the panel window", lambda: shown_window(TITLE), panel.start_limit)
            time.sleep(0.5)
            expect(panel.process.poll() is None, "still running before the first move")
            xdotool("windowmove", window[0], str(window[2] + 40), str(window[3] + 30))
            close_box(panel, ERROR_CAPTION)
            code = panel.wait_exit(30)
            expect(code == 1, "exit code after the error report", 1, code)
            wanted = f"Unable to write to {settings_path_as_program_sees_it(folder, wine)}."
            texts = panel.box_texts()
            expect(any(wanted in t for t in texts), "the report's text", wanted, texts)
            expect(read(folder, "ZANTO.INI") == content, "settings file unchanged", content,
                   read(folder, "ZANTO.INI"))
        finally:
            panel.stop()


def case_stale_manager(program, folder, wine):
    """A manager that died left its check window's id on the root window:
    the bordered window opens without frame at the stored place."""
    with StaleManagerCheck():
        opens_at_stored_rectangle(program, folder, wine, (100, 80, 360, 280), "Y")


def case_no_display(program, folder, wine):
    """Without any display the window cannot be made: the box's text, then exit
    code 0, and a line on standard error that names the cause (a Wayland
    desktop without XWayland among them)."""
    prepare(folder, settings_text(100, 80, 360, 280).encode())
    environments = [
        ({"DISPLAY": None, "WAYLAND_DISPLAY": None}, "DISPLAY is not set"),
        # A Wayland desktop without XWayland: no Wayland server answers here either.
        ({"DISPLAY": None, "WAYLAND_DISPLAY": f"wayland-e2e-{os.getpid()}"}, "Wayland desktop runs without XWayland"),
    ]
    for env, cause in environments:
        panel = Panel(program, folder, wine, env)
        try:
            code = panel.wait_exit(15)
            expect(code == 0, f"exit code after a failed first creation with {env}", 0, code)
            out = panel.output()
            expect("Error: Window creation error." in out, "the box's text on standard error",
                   "Error: Window creation error.", out)
            expect("engine-panel: no X display" in out and cause in out and "XWayland" in out,
                   f"the cause on standard error with {env}", f"engine-panel: no X display ... {cause} ...", out)
        finally:
            panel.stop()


def case_class_not_registered(program, folder, wine):
    """The probed program with RegisterClassA refused: the message, then exit
    code 0 and no window."""
    prepare(folder, settings_text(100, 80, 360, 280).encode())
    panel = Panel(program, folder, wine, {"ENGINE_PANEL_PROBE_FAIL_REGISTER": "1"})
    try:
        close_box(panel, "Error")
        code = exit_code_after_last_box(panel, 15)
        expect(code == 0, "exit code after a failed first creation", 0, code)
        wanted = "Failed To Register The Window Class."
        shown = sum(t.count(wanted) for t in panel.box_texts())
        expect(shown == 1, f'boxes saying "{wanted}"', 1, shown)
        expect(window_named(TITLE) is None, "no panel window was made")
    finally:
        panel.stop()


def case_set_position(program, folder, wine, assets):
    """F11, three Right presses and one Down: the window moves by (3, 1), the
    file says so, and the green overlay shows while the mode is on."""
    x, y, width, height = 100, 80, 400, 400
    panel, window = start_for_keys(program, folder, wine, settings_text(x, y, width, height, "N").encode(), assets)
    try:
        expect(green_in_middle(window) == 0, "no overlay in normal mode", 0, green_in_middle(window))
        xdotool("key", "F11")
        wait_for("the set-position overlay", lambda: green_in_middle(window) >= OVERLAY_SHOWN, 10)

        # Each press waits for the window of the step before: Wine gives keys
        # pressed while a window is being rebuilt to no window.
        for key, dx, dy in [("Right", 1, 0), ("Right", 2, 0), ("Right", 3, 0), ("Down", 3, 1)]:
            xdotool("key", key)
            wait_for_settings(panel, folder, settings_text(x + dx, y + dy, width, height, "N").encode(), 10)
            window = wait_for(f"the window rebuilt at {x + dx}, {y + dy} with the focus",
                              lambda: focused_panel((x + dx, y + dy, width, height)), 10)
        expect(green_in_middle(window) >= OVERLAY_SHOWN, "the overlay while the mode is on", f">= {OVERLAY_SHOWN}",
               green_in_middle(window))

        xdotool("key", "F11")
        wait_for("the overlay gone", lambda: green_in_middle(window) == 0, 10)
        expect(read(folder, "ZANTO.INI") == settings_text(x + 3, y + 1, width, height, "N").encode(),
               "settings after leaving the mode", settings_text(x + 3, y + 1, width, height, "N"),
               read(folder, "ZANTO.INI"))
        end_with_escape(panel, window)
    finally:
        panel.stop()


def case_hold_right(program, folder, wine, assets):
    """Right held for one second in set-position mode: natively at most one
    pixel for each key-down that auto-repeat produced (repeats the program
    has not taken yet fold into one), under Wine one for each that reached
    it; and the panel keeps up."""
    x, y, width, height = 100, 80, 400, 400
    panel, window = start_for_keys(program, folder, wine, settings_text(x, y, width, height, "N").encode(), assets)
    try:
        xdotool("key", "F11")
        wait_for("the set-position overlay", lambda: green_in_middle(window) >= OVERLAY_SHOWN, 10)

        produced = hold("Right", 1.0)
        released = time.monotonic()
        if not wine:
            # 1 + (1000 - 250) / 33 key-downs, less what the timing takes.
            expect(produced >= 15, "auto-repeat at the fast keyboard's rate", ">= 15", produced)
        if wine:
            steps = steps_taken(panel, 0xFF53, produced)
            wanted = settings_text(x + steps, y, width, height, "N").encode()
            wait_for_settings(panel, folder, wanted, 30)
        else:
            settled, _ = settled_settings(panel, folder, 10)
            steps = geometry_of(settled)[0] - x
            expect(1 <= steps <= produced, "steps made", f"1 to {produced}", steps)
            wanted = settings_text(x + steps, y, width, height, "N").encode()
            expect(settled == wanted, "settings after the steps", wanted, settled)
        caught_up = time.monotonic() - released
        print(f"{steps} steps of {produced} key-downs; settled {caught_up:.2f} s after the key was released")
        window = wait_for("the window at its last place with the focus",
                          lambda: focused_panel((x + steps, y, width, height)), 10)
        time.sleep(0.5)
        expect(read(folder, "ZANTO.INI") == wanted, "no step beyond the key-downs", wanted,
               read(folder, "ZANTO.INI"))
        end_with_escape(panel, window)
    finally:
        panel.stop()


def case_shrink_below_zero(program, folder, wine, assets):
    """Up, then Left, held in set-size mode from a 2 x 2 window: the file
    holds every step below zero, and the program neither ends nor hangs."""
    x, y, size = 100, 80, 2
    panel, window = start_for_keys(program, folder, wine, settings_text(x, y, size, size, "N").encode(), assets)
    try:
        xdotool("key", "F9")
        height, width = size, size
        for key, keysym in [("Up", 0xFF52), ("Left", 0xFF51)]:
            produced = hold(key, 1.5)
            if wine:
                steps = steps_taken(panel, keysym, produced)
                height, width = (height - steps, width) if key == "Up" else (height, width - steps)
                wait_for_settings(panel, folder, settings_text(x, y, width, height, "N").encode(), 30)
            else:
                # Repeats the program has not taken yet fold into one step.
                settled, _ = settled_settings(panel, folder, 10)
                _, _, width, height = geometry_of(settled)
                steps = size - (height if key == "Up" else width)
            expect(steps >= 3, f"{key} steps", ">= 3", steps)
        expect(height < 0 and width < 0, "stepped below zero", "< 0", (width, height))
        window = wait_for("a window with the focus", focused_panel, 10)
        print(f"the window system shows the {width} x {height} window as {window[4]} x {window[5]}")
        end_with_escape(panel, window)
    finally:
        panel.stop()



# --- under a window manager --------------------------------------------------
# The manager frames the bordered window; X, Y, WIDTH and HEIGHT are the
# frame's, and the framing itself is no move.

class FramePlacement:
    """Where the manager's frame stands for a stored rectangle. Natively it is
    the rectangle itself. Under Wine the client area lies where Windows' own
    frame would put it, inside the manager's frame, which is of another size:
    the frame stands off the stored rectangle by a constant that the first
    start shows, and every later one must keep."""

    def __init__(self, wine):
        self.offset = None if wine else (0, 0, 0, 0)

    def outer(self, stored):
        return tuple(s + o for s, o in zip(stored, self.offset))

    def learn(self, window_id, stored):
        if self.offset is not None:
            return

        def settled():
            first = outer_rect(window_id)
            time.sleep(0.5)
            return first if first is not None and outer_rect(window_id) == first else None

        frame = wait_for("the frame settled", settled, 5)
        self.offset = tuple(f - s for f, s in zip(frame, stored))
        print(f"the frame stands off the stored rectangle by {self.offset} (x, y, width, height)")


PLACEMENT = FramePlacement(False)


def managed_panel(outer=None):
    """The shown panel window with the keyboard focus and a frame around it
    (and, if given, that outer rectangle): (id, title, client x, y, width,
    height), client coordinates on the screen. A borderless window that is
    just going away does not count."""
    window = shown_window(TITLE)
    if window is None or focused_window() != int(window[0], 16) or frame_extents(window[0]) in (None, (0, 0, 0, 0)):
        return None
    if outer is not None and outer_rect(window[0]) != PLACEMENT.outer(outer):
        return None
    return (window[0], window[1], *client_rect(window[0]))


@contextlib.contextmanager
def managed_run(program, folder, wine, settings, assets, outer, read_only_settings=False):
    """The panel started under the manager, its framed window at the outer
    rectangle: yields (panel, window) and stops the program afterwards."""
    path = os.path.join(folder, "ZANTO.INI")
    if os.path.exists(path):
        os.chmod(path, 0o644)
    prepare_with_pictures(folder, settings, assets)
    with read_only(path, wine) if read_only_settings else contextlib.nullcontext():
        panel = Panel(program, folder, wine)
        try:
            window = wait_for("the framed panel window with the focus", managed_panel, panel.start_limit)
            PLACEMENT.learn(window[0], outer)
            try:
                # A manager that has not framed the window yet when it is shown
                # gets it fitted once it has.
                window = wait_for("the frame in its place", lambda: managed_panel(outer), 3)
            except Failure:
                expect(False, "the frame at the stored place and size", PLACEMENT.outer(outer),
                       outer_rect(window[0]))
            yield panel, window
        finally:
            panel.stop()


def settings_unchanged(folder, content, what):
    expect(read(folder, "ZANTO.INI") == content, what, content, read(folder, "ZANTO.INI"))


def end_unchanged(panel, window, folder, content, what):
    """A moment for anything the program would store, the file checked, then Escape."""
    time.sleep(0.3)
    settings_unchanged(folder, content, what)
    end_with_escape(panel, window)


def case_managed_starts(program, folder, wine, assets):
    """Five starts in a row: the frame where X, Y, WIDTH and HEIGHT say, and
    the file never written."""
    outer = (100, 80, 400, 500)
    content = settings_text(*outer).encode()
    for start in range(1, 6):
        with managed_run(program, folder, wine, content, assets, outer) as (panel, window):
            if start == 1:
                print(f"frame extents (left, right, top, bottom): {frame_extents(window[0])}")
            end_unchanged(panel, window, folder, content, f"settings during start {start}")
        settings_unchanged(folder, content, f"settings after start {start}")


def case_managed_set_position(program, folder, wine, assets):
    """F11, three Rights and a Down move the frame by exactly (3, 1)."""
    x, y, width, height = 100, 80, 400, 400
    with managed_run(program, folder, wine, settings_text(x, y, width, height).encode(), assets,
                     (x, y, width, height)) as (panel, window):
        xdotool("key", "F11")
        wait_for("the set-position overlay", lambda: green_in_middle(window) >= OVERLAY_SHOWN, 10)
        for key, dx, dy in [("Right", 1, 0), ("Right", 2, 0), ("Right", 3, 0), ("Down", 3, 1)]:
            xdotool("key", key)
            wait_for_settings(panel, folder, settings_text(x + dx, y + dy, width, height).encode(), 10)
            window = wait_for(f"the frame rebuilt at {x + dx}, {y + dy} with the focus",
                              lambda: managed_panel((x + dx, y + dy, width, height)), 10)
        end_unchanged(panel, window, folder, settings_text(x + 3, y + 1, width, height).encode(),
                      "settings after the steps")


def case_managed_move_resize(program, folder, wine, assets):
    """A move and a resize by the manager are stored as the frame's place and
    size, and the next start puts the frame there."""
    outer = (100, 80, 400, 500)
    with managed_run(program, folder, wine, settings_text(*outer).encode(), assets, outer) as (panel, window):
        xdotool("windowmove", window[0], "230", "170")
        moved = wait_for("the frame moved", lambda: (lambda r: r if r and r[:2] != outer[:2] else None)(
            outer_rect(window[0])), 10)
        wait_for_settings(panel, folder, settings_text(*moved).encode(), 10)
        xdotool("windowsize", window[0], "300", "300")
        resized = wait_for("the client area resized", lambda: (lambda r: r if r and client_rect(window[0])[2:] == (
            300, 300) else None)(outer_rect(window[0])), 10)
        wait_for_settings(panel, folder, settings_text(*resized).encode(), 10)
        print(f"moved and resized by the manager: the frame is {resized}")
        end_with_escape(panel, window)
    content = settings_text(*resized).encode()
    with managed_run(program, folder, wine, content, assets, resized) as (panel, window):
        end_unchanged(panel, window, folder, content, "settings at the next start")


def case_managed_border_toggle(program, folder, wine, assets):
    """F12 twice: borderless at the frame's place and size, then framed there
    again; nothing stored."""
    outer = (100, 80, 400, 500)
    content = settings_text(*outer).encode()
    with managed_run(program, folder, wine, content, assets, outer) as (panel, window):
        xdotool("key", "F12")
        window = wait_for("the borderless window with the focus", lambda: (lambda w: w if w and frame_extents(
            w[0]) in (None, (0, 0, 0, 0)) and client_rect(w[0]) == outer else None)(focused_panel()), 10)
        xdotool("key", "F12")
        window = wait_for("the framed window back in its place", lambda: managed_panel(outer), 10)
        end_unchanged(panel, window, folder, content, "settings after F12 twice")


def case_managed_minimise(program, folder, wine, assets):
    """Minimising and restoring through the manager store nothing."""
    outer = (100, 80, 400, 500)
    content = settings_text(*outer).encode()
    with managed_run(program, folder, wine, content, assets, outer) as (panel, window):
        xdotool("windowminimize", window[0])
        wait_for("the window minimised", lambda: not viewable(window[0]), 10)
        time.sleep(0.3)
        settings_unchanged(folder, content, "settings while minimised")
        xdotool("windowactivate", window[0])
        window = wait_for("the window restored with the focus", lambda: managed_panel(outer), 10)
        end_unchanged(panel, window, folder, content, "settings after restoring")


def case_managed_read_only(program, folder, wine, assets):
    """With a read-only settings file the panel starts and Escape gives 0; a
    move then ends it in the error box, which takes the keyboard."""
    outer = (100, 80, 400, 500)
    content = settings_text(*outer).encode()
    with managed_run(program, folder, wine, content, assets, outer,
                     read_only_settings=True) as (panel, window):
        time.sleep(1.0)
        expect(panel.process.poll() is None, "still running after the start", None, panel.process.returncode)
        end_with_escape(panel, window)

    with managed_run(program, folder, wine, content, assets, outer,
                     read_only_settings=True) as (panel, window):
        xdotool("windowmove", window[0], "230", "170")
        box = wait_for(f'a box captioned "{ERROR_CAPTION}"', lambda: shown_window(ERROR_CAPTION), 10)
        wait_for("the box with the keyboard focus", lambda: focused_window() == int(box[0], 16), 5)
        # Wine takes the focus from X's FocusIn a moment later, and a Return
        # before that is lost (seen in some runs of the Windows tests): a
        # second press closes it, as a user's would. A box that never takes
        # the keyboard stays whatever is pressed.
        for presses in range(1, 4):
            xdotool("key", "Return")  # to whichever window has the focus
            closed = wait_until_gone(box[0], 2)
            if closed:
                break
        expect(closed, "the box closed by Return", "closed", f"shown after {presses} presses")
        if presses > 1:
            print(f"the box closed at Return number {presses}")
        code = panel.wait_exit(10)
        expect(code == 1, "exit code after the error report", 1, code)
        settings_unchanged(folder, content, "the read-only file")


def case_managed_hold_arrow(program, folder, wine, assets):
    """Right held for 2 s in set-position mode: stepping stops within 0.5 s
    of the release, and Escape then ends the program within 1 s."""
    x, y, width, height = 100, 80, 400, 400
    with managed_run(program, folder, wine, settings_text(x, y, width, height).encode(), assets,
                     (x, y, width, height)) as (panel, window):
        xdotool("key", "F11")
        wait_for("the set-position overlay", lambda: green_in_middle(window) >= OVERLAY_SHOWN, 10)
        produced = hold("Right", 2.0)
        released = time.monotonic()
        settled, changed = settled_settings(panel, folder, 10)
        steps = geometry_of(settled)[0] - x
        print(f"{steps} steps of {produced} key-downs; the last {changed - released:.2f} s after the release")
        expect(steps >= 1, "steps made", ">= 1", steps)
        expect(changed - released <= 0.5, "seconds from the release to the last step", "<= 0.5",
               round(changed - released, 2))
        window = wait_for("the frame at its last place with the focus",
                          lambda: managed_panel((x + steps, y, width, height)), 10)
        pressed = time.monotonic()
        xdotool("key", "Escape")
        code = panel.wait_exit(5)
        ended = time.monotonic() - pressed
        expect(code == 0, "exit code after Escape", 0, code)
        expect(ended <= 1.0, "seconds from Escape to the end", "<= 1", round(ended, 2))


CASES = {
    "bordered": case_bordered,
    "borderless": case_borderless,
    "bad_integer": case_bad_integer,
    "missing_icon": case_missing_icon,
    "read_only": case_read_only,
    "no_display": case_no_display,
    "class_not_registered": case_class_not_registered,
    "stale_manager": case_stale_manager,
}
KEY_CASES = {
    "set_position": case_set_position,
    "hold_right": case_hold_right,
    "shrink_below_zero": case_shrink_below_zero,
}
# The managed cases the Windows build runs under Wine: the starts, the
# placement keys and a read-only settings file.
WINE_MANAGED_CASES = {"managed_starts", "managed_set_position", "managed_read_only", "managed_hold_arrow"}
MANAGED_CASES = {
    "managed_starts": case_managed_starts,
    "managed_set_position": case_managed_set_position,
    "managed_move_resize": case_managed_move_resize,
    "managed_border_toggle": case_managed_border_toggle,
    "managed_minimise": case_managed_minimise,
    "managed_read_only": case_managed_read_only,
    "managed_hold_arrow": case_managed_hold_arrow,
}


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def wait_for_wineserver():
    """Lets Wine finish before the display it used may go away."""
    env = {**os.environ, "WINEPREFIX": os.environ.get("WINEPREFIX", "/tmp/engine-panel-wineprefix")}
    try:
        subprocess.run(["wineserver", "-w"], capture_output=True, timeout=60, env=env)
    except subprocess.TimeoutExpired:
        subprocess.run(["wineserver", "-k"], capture_output=True, timeout=30, env=env)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--assets", help="folder of the generated pictures (placement-key and managed cases)")
    parser.add_argument("--manager", help="window manager program the managed cases run under (natively)")
    parser.add_argument("program")
    parser.add_argument("case", choices=sorted({**CASES, **KEY_CASES, **MANAGED_CASES}))
    args = parser.parse_args()
    if args.case in {**KEY_CASES, **MANAGED_CASES} and not args.assets:
        print("the placement-key and managed cases need --assets")
        return 1
    if args.case in MANAGED_CASES and not args.manager:
        print("the managed cases run under a window manager (--manager)")
        return 1
    if args.case in MANAGED_CASES and args.wine and args.case not in WINE_MANAGED_CASES:
        print(f"under Wine the managed cases are {sorted(WINE_MANAGED_CASES)}")
        return 1
    if args.case != "no_display" and not os.environ.get("DISPLAY"):
        print("DISPLAY is not set: these tests need an X display (scripts/test starts one)")
        return 1

    folder = tempfile.mkdtemp(prefix="panel-e2e-")
    try:
        program = os.path.abspath(args.program)
        if args.case in MANAGED_CASES:
            with WindowManager(args.manager, os.path.join(folder, "manager.log")):
                global PLACEMENT
                PLACEMENT = FramePlacement(args.wine)
                MANAGED_CASES[args.case](program, folder, args.wine, args.assets)
        elif args.case in KEY_CASES:
            KEY_CASES[args.case](program, folder, args.wine, args.assets)
        else:
            CASES[args.case](program, folder, args.wine)
        print(f"{args.case}: passed")
        return 0
    except CannotRun as reason:
        print(f"{args.case}: FAILED: cannot run here: {reason}")
        return 1
    except (Failure, RuntimeError) as failure:
        print(f"{args.case}: FAILED: {failure}")
        for name, what in [("output.log", "program output"), ("manager.log", "window manager output")]:
            log = os.path.join(folder, name)
            if os.path.exists(log):
                with open(log, "rb") as f:
                    print(f"{what}:\n" + f.read().decode("utf-8", "replace"))
        return 1
    finally:
        if args.wine:
            wait_for_wineserver()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
