#!/usr/bin/env python3
"""End-to-end tests of the packages: each is unpacked into an empty folder
and run as a user would, on the X display named by DISPLAY.

    package_e2e.py zip PACKAGE.zip          (the Windows build, under Wine)
    package_e2e.py deb PACKAGE.deb
    package_e2e.py tgz PACKAGE.tar.gz

The panel window must open with its pictures, the settings file must be
where the package puts it, and a second start must keep a changed file.
"""

import gzip
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import panel_e2e as e2e  # noqa: E402
from panel_e2e import Failure, expect, wait_for  # noqa: E402


def white_share(window):
    """The share of pure-white pixels in the window: a panel without its
    pictures is mostly white squares, with them mostly dark faces."""
    shot = subprocess.run(["import", "-window", window[0], "-depth", "8", "rgb:-"], capture_output=True,
                          timeout=30).stdout
    expect(len(shot) >= 3, "a screenshot of the window")
    pixels = len(shot) // 3
    white = sum(1 for i in range(0, len(shot) - 2, 3) if shot[i] > 240 and shot[i + 1] > 240 and shot[i + 2] > 240)
    return white / pixels


def start_and_end(program, folder, wine, env=None):
    """Starts the panel in folder, waits for its window with its pictures,
    and ends it with Escape."""
    panel = e2e.Panel(program, folder, wine, env_changes=env)
    try:
        window = wait_for("the panel window", lambda: e2e.shown_window(e2e.TITLE), panel.start_limit)
        share = wait_for("the pictures drawn", lambda: (lambda s: s if s < 0.15 else None)(white_share(window)), 10)
        print(f"white share of the window: {share:.3f}")
        e2e.end_with_escape(panel, window)
    finally:
        panel.stop()


def check_settings_kept(settings, start):
    """A changed settings file survives the next start."""
    expect(os.path.isfile(settings), "the settings file", settings, "missing")
    with open(settings, "rb") as f:
        text = f.read()
    expect(b"X=0" in text, "the default settings", "X=0 ...", text[:200])
    changed = text.replace(b"X=0", b"X=37", 1)
    with open(settings, "wb") as f:
        f.write(changed)
    start()
    with open(settings, "rb") as f:
        expect(f.read() == changed, "the changed settings file kept")


def case_zip(package, scratch):
    folder = os.path.join(scratch, "unpacked")
    with zipfile.ZipFile(package) as z:
        z.extractall(folder)
    (top,) = os.listdir(folder)
    top = os.path.join(folder, top)
    for name in ("engine-panel.exe", "engine-sim.exe", "plane2.ico", "ZANTO.INI", "README.txt", "Torque.txr",
                 "LICENSE.txt",
                 "engine-panel.xml"):
        expect(os.path.isfile(os.path.join(top, name)), f"{name} in the zip's folder")
    expect_texts(os.path.join(top, "LICENSE.txt"), ["MIT License", "The engine-panel authors", "GCC Runtime Library",
                                                    "mingw-w64", "winpthreads", "stb_image", "Bitstream"])
    # Started from its folder, the panel takes everything from there.
    run = lambda: start_and_end(os.path.join(top, "engine-panel.exe"), top, True)  # noqa: E731
    run()
    check_settings_kept(os.path.join(top, "ZANTO.INI"), run)


def expect_texts(path, texts):
    expect(os.path.isfile(path), "the file", path, "missing")
    with open(path, encoding="utf-8") as f:
        content = f.read()
    for text in texts:
        expect(text in content, f"{text!r} in {os.path.basename(path)}")


def expect_documents(root):
    """The licence with the notices, the changelog and the manual pages."""
    doc = os.path.join(root, "share", "doc", "engine-panel")
    expect_texts(os.path.join(doc, "copyright"), ["The engine-panel authors", "License: Expat", "stb_image",
                                                  "Bitstream", "SDL2"])
    for path in (os.path.join(doc, "changelog.gz"), os.path.join(root, "share", "man", "man1", "engine-panel.1.gz"),
                 os.path.join(root, "share", "man", "man1", "engine-sim.1.gz")):
        with gzip.open(path, "rt", encoding="utf-8") as f:
            expect("engine" in f.read(), "a readable text in", path)


def launcher_case(root, scratch):
    expect_documents(root)
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    launcher = os.path.join(root, "bin", "engine-panel")
    expect(os.access(launcher, os.X_OK), "the engine-panel command", launcher, "missing")
    expect(os.access(os.path.join(root, "bin", "engine-sim"), os.X_OK), "the engine-sim command")
    env = {"HOME": home, "XDG_DATA_HOME": None}
    # Started from another folder: the launcher finds its files beside itself.
    elsewhere = os.path.join(scratch, "elsewhere")
    os.makedirs(elsewhere)
    run = lambda: start_and_end(launcher, elsewhere, False, env)  # noqa: E731
    run()
    folder = os.path.join(home, ".local", "share", "engine-panel")
    for name in ("plane2.ico", "Torque.txr", "lcd.bmp"):
        expect(os.path.isfile(os.path.join(folder, name)), f"{name} in the user's folder")
    check_settings_kept(os.path.join(folder, "ZANTO.INI"), run)
    help_run = subprocess.run([os.path.join(root, "bin", "engine-sim"), "--help"], capture_output=True, text=True,
                              timeout=30)
    expect(help_run.returncode == 0, "engine-sim --help through bin/", 0, help_run.returncode)
    protocol = help_run.stdout.strip().splitlines()[-1].strip()
    expect(protocol.endswith("engine-panel.xml") and os.path.isfile(protocol),
           "FlightGear's protocol file where engine-sim --help says", "an existing .../engine-panel.xml", protocol)


def case_deb(package, scratch):
    root = os.path.join(scratch, "root")
    subprocess.run(["dpkg-deb", "-x", package, root], check=True, timeout=60)
    info = subprocess.run(["dpkg-deb", "-f", package, "Depends"], capture_output=True, text=True, timeout=60).stdout
    for dependency in ("libsdl2-2.0-0", "libsdl2-image-2.0-0", "libgl1", "libglu1-mesa"):
        expect(dependency in info, f"{dependency} among the dependencies", dependency, info)
    usr = os.path.join(root, "usr")
    expect(os.path.isfile(os.path.join(usr, "share", "applications", "engine-panel.desktop")), "the desktop entry")
    expect(os.path.isfile(os.path.join(usr, "share", "icons", "hicolor", "32x32", "apps", "engine-panel.png")),
           "the icon in the icon theme")
    launcher_case(usr, scratch)


def case_tgz(package, scratch):
    folder = os.path.join(scratch, "unpacked")
    with tarfile.open(package) as t:
        t.extractall(folder)
    (top,) = os.listdir(folder)
    launcher_case(os.path.join(folder, top), scratch)


CASES = {"zip": case_zip, "deb": case_deb, "tgz": case_tgz}


def main():
    case, package = sys.argv[1], os.path.abspath(sys.argv[2])
    if not os.environ.get("DISPLAY"):
        print("DISPLAY is not set: these tests need an X display (scripts/test starts one)")
        return 1
    if not os.path.isfile(package):
        print(f"{package} is missing")
        return 1
    scratch = tempfile.mkdtemp(prefix="package-e2e-")
    try:
        CASES[case](package, scratch)
        print(f"{case}: passed")
        return 0
    except Failure as failure:
        print(f"{case}: FAILED: {failure}")
        return 1
    finally:
        if case == "zip":
            e2e.wait_for_wineserver()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
