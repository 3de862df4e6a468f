"""The panel program started in a folder of the case's own, natively or as
the Windows build under Wine: its window, its message boxes, its end, and
the settings file it writes.
"""

import os
import re
import shutil
import signal
import subprocess
import time

from .checks import Failure, expect, wait_for
from .settings_files import network_settings, prepare_with_pictures, read
from .x_display import (client_pixels, focused_window, shown_window, top_windows, viewable, wait_until_gone,
                        window_named, xdotool)


TITLE = "KELPA Engine Panel v1.0 - Freeware         [FSUIPC]"
LAN_TITLE = "KELPA Engine Panel v1.0 - Freeware         [LAN]"
ERROR_CAPTION = "Application Error"
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts")
# Under Wine the placement-key cases run the program under this name, whose
# windows Wine leaves unmanaged (scripts/wine-unmanaged): without a window
# manager Wine's managed windows never get the keyboard focus.
UNMANAGED_PROGRAM = "engine-panel-unmanaged.exe"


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
        # A link of its own unless the case names one: the user's (engine-sim's
        # default) is shared by everything on this machine, and a panel that
        # met another engine-sim there would wait for its answers.
        env.setdefault("ENGINE_PANEL_LINK", f"engine-panel-e2e-{os.getpid()}-{time.monotonic_ns()}")
        env.update(env_changes or {})
        env = {k: v for k, v in env.items() if v is not None}
        command = ["wine", program] if wine else [program]
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(command, cwd=folder, env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True)
        # Wine's first start in a new prefix takes about 15 s.
        self.start_limit = 90 if wine else 15

    def wait_started(self, what, probe):
        """probe's first true result within the start limit. A program that
        ended first fails at once with its exit code; one still running at
        the limit fails with its processes and the windows shown then."""
        def started():
            if self.process.poll() is not None:
                raise Failure(f"{what}: the program ended with exit code {self.process.returncode} before")
            return probe()
        try:
            return wait_for(what, started, self.start_limit)
        except Failure as failure:
            if self.process.poll() is not None:
                raise
            shown = [w[1] for w in top_windows() if viewable(w[0])]
            raise Failure(f"{failure}; the program's processes then:\n{process_states(self.process.pid)}\n"
                          f"windows shown: {shown!r}") from None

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


def expect_error_report(panel, wanted_kind, wanted_text):
    """The error report's box closed, exit code 1, and a box that names the
    exception and its message."""
    close_box(panel, ERROR_CAPTION)
    code = panel.wait_exit(30)
    expect(code == 1, "exit code after the error report", 1, code)
    texts = panel.box_texts()
    expect(any(f"Exception {wanted_kind}" in t and wanted_text in t for t in texts),
           "the report names the error and its message", f"{wanted_kind} ... {wanted_text}", texts)


def exit_code_after_last_box(panel, seconds):
    """The exit code of a program whose last box was just closed; a program
    still running then (as behind another box) fails, naming what it shows."""
    try:
        return panel.wait_exit(seconds)
    except Failure:
        shown = [w[1] for w in top_windows() if viewable(w[0])]
        raise Failure(f"after the box: expected the program ended within {seconds} s, got it still running "
                      f"with these windows shown: {shown!r}")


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
    expect(code == 0, "exit code after Escape", 0, code)


def end_without_box(panel, window):
    """No message box came; Escape ends the panel with 0."""
    expect(window_named("Error") is None, "no message box")
    end_with_escape(panel, window)


def focused_panel(rect=None, title=TITLE):
    """The shown panel window when it has the keyboard focus (and, if given,
    the rectangle x, y, width, height)."""
    window = shown_window(title)
    if window is None or focused_window() != int(window[0], 16):
        return None
    return window if rect is None or window[2:] == rect else None


def focused_lan_panel(rect=None):
    """focused_panel in network mode."""
    return focused_panel(rect, LAN_TITLE)


def start_for_keys(program, folder, wine, settings, assets):
    prepare_with_pictures(folder, settings, assets)
    panel = Panel(program, folder, wine, keys=True)
    window = panel.wait_started("the panel window with the keyboard focus", focused_panel)
    return panel, window


def start_lan_panel(program, folder, wine, port, assets, **placement):
    prepare_with_pictures(folder, network_settings(port, **placement), assets)
    panel = Panel(program, folder, wine, keys=True)
    window = panel.wait_started("the network-mode panel window with the focus", focused_lan_panel)
    return panel, window


def wait_for_settings(panel, folder, wanted, seconds):
    try:
        wait_for("the settings file", lambda: read(folder, "ZANTO.INI") == wanted, seconds)
    except Failure:
        expect(panel.process.poll() is None, "the program is still running", None, panel.process.returncode)
        expect(False, "settings", wanted, read(folder, "ZANTO.INI"))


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


def wait_for_wineserver():
    """Lets Wine finish before the display it used may go away."""
    env = {**os.environ, "WINEPREFIX": os.environ.get("WINEPREFIX", "/tmp/engine-panel-wineprefix")}
    try:
        subprocess.run(["wineserver", "-w"], capture_output=True, timeout=60, env=env)
    except subprocess.TimeoutExpired:
        subprocess.run(["wineserver", "-k"], capture_output=True, timeout=30, env=env)


def panel_picture(program, folder, settings, assets, title, start_limit):
    """Starts the panel in its own folder, waits for its window with the
    focus, and returns the panel and the window."""
    os.makedirs(folder)
    prepare_with_pictures(folder, settings, assets)
    panel = Panel(program, folder, False, keys=True)
    panel.start_limit = start_limit
    return panel, wait_for(f'the window "{title}" with the focus', lambda: focused_panel(title=title), start_limit)


def host_picture(program, folder, settings_at, assets, title):
    """The host build's panel picture for the values served; settings_at(x, y)
    gives the settings file for a panel at x, y."""
    panel, window = panel_picture(program, folder, settings_at(100, 80), assets, title, 15)
    try:
        time.sleep(0.5)
        pixels = client_pixels(window)
        end_with_escape(panel, window)
        return pixels
    finally:
        panel.stop()
