"""A real window manager on the X display that DISPLAY names, for the
end-to-end cases that run under one, and the geometry a manager gives a
window: where its client area is on the screen and the frame around it.
"""

import ctypes
import re
import signal
import subprocess
import time

_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # The manager must not outlive a driver that CTest killed at its time-out.
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def _xprop(*args):
    return subprocess.run(["xprop", *args], capture_output=True, text=True, timeout=10).stdout


def manager_running():
    """True when a manager has announced itself on the root window (EWMH) and
    the window it named there still exists."""
    m = re.search(r"window id # (0x[0-9a-f]+)", _xprop("-root", "_NET_SUPPORTING_WM_CHECK"))
    return bool(m) and "window id #" in _xprop("-id", m.group(1), "_NET_SUPPORTING_WM_CHECK")


def manager_started():
    """True once the manager has also finished starting: it lists its clients
    on the root window (EWMH's _NET_CLIENT_LIST, set even when there are none)
    only after it has taken the windows already there. openbox announces itself
    first and loads its theme's fonts in between, which takes it most of a
    second where the fonts have no cache yet (a fresh machine); a window shown
    then is taken as one that was there before it, framed but never given the
    focus."""
    return manager_running() and "(WINDOW)" in _xprop("-root", "_NET_CLIENT_LIST")


class WindowManager:
    """The manager program runs while in use; its output goes to log_path."""

    def __init__(self, program, log_path):
        self.program, self.log_path = program, log_path

    def __enter__(self):
        if manager_running():
            raise RuntimeError("a window manager already runs on this display")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen([self.program], stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        deadline = time.monotonic() + 10
        while not manager_started():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.__exit__()
                raise RuntimeError(f"{self.program} did not start (see {self.log_path})")
            time.sleep(0.05)
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=5)
        self.log.close()
        return False


def frame_extents(window_id):
    """(left, right, top, bottom) the manager published for the window, or
    None before it has."""
    m = re.search(r"= (\d+), (\d+), (\d+), (\d+)", _xprop("-id", window_id, "_NET_FRAME_EXTENTS"))
    return tuple(int(v) for v in m.groups()) if m else None


def client_rect(window_id):
    """(x, y, width, height) of the window's client area on the screen."""
    out = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True, timeout=10).stdout
    values = dict(re.findall(r"(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)", out))
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]), int(values["Width"]),
            int(values["Height"]))


def outer_rect(window_id):
    """(x, y, width, height) of the window with its frame, or None before the
    manager has published the frame."""
    extents = frame_extents(window_id)
    if extents is None:
        return None
    left, right, top, bottom = extents
    x, y, width, height = client_rect(window_id)
    return x - left, y - top, width + left + right, height + top + bottom


class StaleManagerCheck:
    """While in use, the root window names a manager's check window that does
    not exist, as a manager that died leaves it."""

    _GONE = 0x3FFFFE  # an id no client was given

    def __enter__(self):
        self._x11 = ctypes.CDLL("libX11.so.6")
        self._x11.XOpenDisplay.restype = ctypes.c_void_p
        self._x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self._x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._x11.XInternAtom.restype = ctypes.c_ulong
        self._x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self._x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                              ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        self._x11.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
        self._x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._display = self._x11.XOpenDisplay(None)
        if not self._display:
            raise RuntimeError("cannot open the X display")
        self._root = self._x11.XDefaultRootWindow(self._display)
        self._atom = self._x11.XInternAtom(self._display, b"_NET_SUPPORTING_WM_CHECK", 0)
        xa_window, prop_mode_replace = 33, 0
        value = (ctypes.c_ulong * 1)(self._GONE)
        self._x11.XChangeProperty(self._display, self._root, self._atom, xa_window, 32, prop_mode_replace,
                                  value, 1)
        self._x11.XSync(self._display, 0)
        return self

    def __exit__(self, *exc):
        self._x11.XDeleteProperty(self._display, self._root, self._atom)
        self._x11.XSync(self._display, 0)
        self._x11.XCloseDisplay(self._display)
        return False
