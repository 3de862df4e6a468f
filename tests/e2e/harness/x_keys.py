"""Keyboard facts from the X server that the end-to-end tests need beside
xdotool: how many key-downs the server really produced (its auto-repeat
included), counted with the RECORD extension, and the server's auto-repeat
delay and rate. Through ctypes on libX11 and libXtst; DISPLAY names the
server.
"""

import ctypes
import threading
import time

_x11 = ctypes.CDLL("libX11.so.6")
_xtst = ctypes.CDLL("libXtst.so.6")

KEY_PRESS = 2
_FROM_SERVER = 0
_ALL_CLIENTS = 3
_CORE_KEYBOARD = 0x0100


class _Range8(ctypes.Structure):
    _fields_ = [("first", ctypes.c_ubyte), ("last", ctypes.c_ubyte)]


class _Range16(ctypes.Structure):
    _fields_ = [("first", ctypes.c_ushort), ("last", ctypes.c_ushort)]


class _ExtRange(ctypes.Structure):
    _fields_ = [("ext_major", _Range8), ("ext_minor", _Range16)]


class _RecordRange(ctypes.Structure):
    _fields_ = [("core_requests", _Range8), ("core_replies", _Range8), ("ext_requests", _ExtRange),
                ("ext_replies", _ExtRange), ("delivered_events", _Range8), ("device_events", _Range8),
                ("errors", _Range8), ("client_started", ctypes.c_int), ("client_died", ctypes.c_int)]


class _InterceptData(ctypes.Structure):
    _fields_ = [("id_base", ctypes.c_ulong), ("server_time", ctypes.c_ulong), ("client_seq", ctypes.c_ulong),
                ("category", ctypes.c_int), ("client_swapped", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_ubyte)), ("data_len", ctypes.c_ulong)]


_InterceptProc = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(_InterceptData))

_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XkbGetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(ctypes.c_uint),
                                      ctypes.POINTER(ctypes.c_uint)]
_x11.XkbSetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint]
_xtst.XRecordAllocRange.restype = ctypes.POINTER(_RecordRange)
_xtst.XRecordCreateContext.restype = ctypes.c_ulong
_xtst.XRecordCreateContext.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(ctypes.c_ulong), ctypes.c_int,
                                       ctypes.POINTER(ctypes.POINTER(_RecordRange)), ctypes.c_int]
_xtst.XRecordEnableContextAsync.argtypes = [ctypes.c_void_p, ctypes.c_ulong, _InterceptProc, ctypes.c_void_p]
_xtst.XRecordProcessReplies.argtypes = [ctypes.c_void_p]
_xtst.XRecordDisableContext.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xtst.XRecordFreeContext.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xtst.XRecordFreeData.argtypes = [ctypes.POINTER(_InterceptData)]
_x11.XFree.argtypes = [ctypes.c_void_p]


def _open():
    display = _x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display")
    return display


class KeyPressCounter:
    """Counts the key presses the X server processes while in use, whatever
    window they go to (auto-repeated ones included):

        with KeyPressCounter() as counter:
            ...
        counter.presses
    """

    def __init__(self):
        self.presses = 0
        self._stop = threading.Event()

    def __enter__(self):
        self._control = _open()
        self._data = _open()
        key_range = _xtst.XRecordAllocRange()
        key_range.contents.device_events.first = KEY_PRESS
        key_range.contents.device_events.last = KEY_PRESS
        clients = (ctypes.c_ulong * 1)(_ALL_CLIENTS)
        self._context = _xtst.XRecordCreateContext(self._control, 0, clients, 1, ctypes.byref(key_range), 1)
        _x11.XFree(key_range)
        _x11.XSync(self._control, 0)
        self._callback = _InterceptProc(self._intercept)
        _xtst.XRecordEnableContextAsync(self._data, self._context, self._callback, None)
        self._thread = threading.Thread(target=self._pump, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exc):
        # Whatever the server processed before this point reaches the data
        # connection before the pump stops.
        _x11.XSync(self._control, 0)
        time.sleep(0.2)
        self._stop.set()
        self._thread.join(timeout=5)
        _xtst.XRecordDisableContext(self._control, self._context)
        _x11.XSync(self._control, 0)
        _xtst.XRecordFreeContext(self._control, self._context)
        _x11.XCloseDisplay(self._data)
        _x11.XCloseDisplay(self._control)
        return False

    def _intercept(self, _closure, data):
        record = data.contents
        if record.category == _FROM_SERVER and record.data_len > 0 and record.data[0] == KEY_PRESS:
            self.presses += 1
        _xtst.XRecordFreeData(data)

    def _pump(self):
        while not self._stop.is_set():
            _xtst.XRecordProcessReplies(self._data)
            time.sleep(0.005)


class _XKeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("x_root", ctypes.c_int), ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                ("keycode", ctypes.c_uint), ("same_screen", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xkey", _XKeyEvent), ("pad", ctypes.c_long * 24)]


_KEY_PRESS_MASK = 1
_x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XStringToKeysym.restype = ctypes.c_ulong


class KeysAtWindow:
    """Watches the key presses the X server gives a window (any number of
    clients may take a window's key presses beside its own): what a key
    that a program did not act on became, while in use.

        with KeysAtWindow(window_id, "F12") as keys:
            ...
        keys.presses  # (modifier state) of each press of F12 there
    """

    def __init__(self, window_id, key):
        self.window, self.key = int(window_id, 16), key
        self.presses = []
        self._stop = threading.Event()

    def __enter__(self):
        self._display = _open()
        self._keycode = _x11.XKeysymToKeycode(self._display, _x11.XStringToKeysym(self.key.encode()))
        _x11.XSelectInput(self._display, self.window, _KEY_PRESS_MASK)
        _x11.XSync(self._display, 0)
        self._thread = threading.Thread(target=self._pump, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join(timeout=5)
        _x11.XCloseDisplay(self._display)
        return False

    def _pump(self):
        event = _XEvent()
        while not self._stop.is_set():
            while _x11.XPending(self._display):
                _x11.XNextEvent(self._display, ctypes.byref(event))
                if event.type == KEY_PRESS and event.xkey.keycode == self._keycode:
                    self.presses.append(event.xkey.state)
            time.sleep(0.01)


class AutoRepeat:
    """Sets the server's auto-repeat delay and interval (milliseconds) while
    in use, and puts the previous ones back afterwards."""

    def __init__(self, delay, interval):
        self._wanted = (delay, interval)

    def __enter__(self):
        self._display = _open()
        delay, interval = ctypes.c_uint(), ctypes.c_uint()
        _x11.XkbGetAutoRepeatRate(self._display, _CORE_KEYBOARD, ctypes.byref(delay), ctypes.byref(interval))
        self._previous = (delay.value, interval.value)
        _x11.XkbSetAutoRepeatRate(self._display, _CORE_KEYBOARD, *self._wanted)
        _x11.XSync(self._display, 0)
        return self

    def __exit__(self, *exc):
        _x11.XkbSetAutoRepeatRate(self._display, _CORE_KEYBOARD, *self._previous)
        _x11.XSync(self._display, 0)
        _x11.XCloseDisplay(self._display)
        return False


_GRAB_SUCCESS = 0
_GRAB_MODE_ASYNC = 1
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                               ctypes.c_ulong]
_x11.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]


def keyboard_grab_held():
    """Whether another client holds the keyboard now (the server gives every
    key to it, whatever has the focus): found by asking for a grab, which
    is given back at once when it succeeds."""
    display = _open()
    try:
        status = _x11.XGrabKeyboard(display, _x11.XDefaultRootWindow(display), 0, _GRAB_MODE_ASYNC,
                                    _GRAB_MODE_ASYNC, 0)
        if status == _GRAB_SUCCESS:
            _x11.XUngrabKeyboard(display, 0)
        _x11.XSync(display, 0)
        return status != _GRAB_SUCCESS
    finally:
        _x11.XCloseDisplay(display)
