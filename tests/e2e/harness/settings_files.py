"""The files a case puts beside the program: its settings file (ZANTO.INI),
its icon and the generated pictures.
"""

import contextlib
import os
import re
import shutil
import struct
import subprocess

from .checks import CannotRun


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


def network_settings(port, x=100, y=80, width=400, height=400, border="N"):
    return f"[LAN]\r\nUSELAN=Y\r\nZANTOSERVER=127.0.0.1\r\nZANTOPORT={port}\r\n".encode() + \
        settings_text(x, y, width, height, border).encode()


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def prepare(folder, settings, icon=True):
    write(folder, "ZANTO.INI", settings)
    if icon:
        write(folder, "plane2.ico", small_icon())


def prepare_with_pictures(folder, settings, assets):
    prepare(folder, settings)
    for name in os.listdir(assets):
        if name.endswith((".txr", ".bmp")):
            shutil.copy(os.path.join(assets, name), folder)


def settings_path_as_program_sees_it(folder, wine):
    if wine:
        return "Z:" + folder.replace("/", "\\") + "\\ZANTO.INI"
    return os.path.join(folder, "ZANTO.INI")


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


def geometry_of(settings):
    """X, Y, WIDTH and HEIGHT in a settings file's bytes."""
    values = dict(re.findall(rb"^(X|Y|WIDTH|HEIGHT)=(-?\d+)\r?$", settings, re.M))
    return tuple(int(values[k]) for k in (b"X", b"Y", b"WIDTH", b"HEIGHT"))
