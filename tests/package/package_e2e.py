#!/usr/bin/env python3
"""End-to-end tests of the packages: each is unpacked into an empty folder
and run as a user would, on the X display named by DISPLAY.

    package_e2e.py --bin FOLDER zip PACKAGE.zip          (the Windows build, under Wine)
    package_e2e.py --bin FOLDER --arch ARCH [--emulator PROGRAM] deb PACKAGE.deb
    package_e2e.py --bin FOLDER --arch ARCH [--emulator PROGRAM] tgz PACKAGE.tar.gz

The panel window must open with its pictures, the settings file must be
where the package puts it, and a second start must keep a changed file. The
Linux packages hold programs for ARCH (Debian's name) and the panel follows
the packaged engine-sim. Everything a package puts beside its programs must
be in the build's programs' folder (--bin) too, which runs as the package
does. With --emulator (packages for another machine) the
packaged launchers run unchanged and start the programs under the emulator,
as a registered binfmt handler would.
"""

import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness as e2e  # noqa: E402
from harness import FIXED, EngineSim, Failure, expect, wait_for  # noqa: E402

PACKAGING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging")
# The ELF machine of each Debian architecture.
ELF_MACHINES = {"amd64": 62, "arm64": 183}
# Emulated, the panel takes seconds to its first frame.
EMULATED_START_LIMIT = 120


def white_share(window):
    """The share of pure-white pixels in the window: a panel without its
    pictures is mostly white squares, with them mostly dark faces."""
    shot = subprocess.run(["import", "-window", window[0], "-depth", "8", "rgb:-"], capture_output=True,
                          timeout=30).stdout
    expect(len(shot) >= 3, "a screenshot of the window")
    pixels = len(shot) // 3
    white = sum(1 for i in range(0, len(shot) - 2, 3) if shot[i] > 240 and shot[i + 1] > 240 and shot[i + 2] > 240)
    return white / pixels


def start_and_end(program, folder, wine, env=None, start_limit=None, drawn=None):
    """Starts the panel in folder, waits for its window with its pictures,
    and ends it with Escape. drawn: true once the panel has drawn frames
    (until then its window may show whatever was on the screen there)."""
    panel = e2e.Panel(program, folder, wine, env_changes=env)
    panel.start_limit = start_limit or panel.start_limit
    try:
        window = wait_for("the panel window", lambda: e2e.shown_window(e2e.TITLE), panel.start_limit)
        if drawn:
            wait_for("frames drawn", drawn, panel.start_limit)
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


# Whether the build made the web page (the sanitized build leaves it out).
WEB_PAGE = [True]
# The build's programs' folder.
BIN_FOLDER = [None]
# What the zip carries that the programs never read.
ZIP_DOCUMENTS = ("README.txt", "LICENSE.txt")
# The web page's folder, which engine-sim serves as a fixed set.
WEB_FILES = ("index.html", "page.js", "panel.js", "panel.wasm", "panel.data", "manifest.webmanifest",
             "icon-192.png", "icon-512.png")


def case_zip(package, scratch, arch, emulator):
    folder = os.path.join(scratch, "unpacked")
    with zipfile.ZipFile(package) as z:
        z.extractall(folder)
    (top,) = os.listdir(folder)
    top = os.path.join(folder, top)
    for name in ("engine-panel.exe", "engine-sim.exe", "plane2.ico", "ZANTO.INI", "README.txt", "Torque.txr",
                 "LICENSE.txt",
                 "engine-panel.xml") + COMMAND_FILES:
        expect(os.path.isfile(os.path.join(top, name)), f"{name} in the zip's folder")
    for name in COMMAND_FILES:
        check_command_file(top, name)
    expect_web_folder(os.path.join(top, "web"))
    expect_bin_folder_holds([(top, "")], ZIP_DOCUMENTS)
    expect_texts(os.path.join(top, "LICENSE.txt"), ["MIT License", "The engine-panel authors", "GCC Runtime Library",
                                                    "mingw-w64", "winpthreads", "stb_image", "Bitstream",
                                                    "Project Nayuki"])
    # Started from its folder, the panel takes everything from there.
    run = lambda: start_and_end(os.path.join(top, "engine-panel.exe"), top, True)  # noqa: E731
    run()
    check_settings_kept(os.path.join(top, "ZANTO.INI"), run)


# The Windows zip's command files: engine-sim as the server of each
# simulator with a double-click.
COMMAND_FILES = ("Serve panels and tablets.cmd", "Serve X-Plane to panels and tablets.cmd",
                 "Serve FlightGear to panels and tablets.cmd")


def check_command_file(top, name):
    """A command file in Windows' line ends that starts the engine-sim beside
    it with options it takes, then keeps its window open. The options are
    tried with --help added (run as they are, it would listen on every
    interface and announce itself there)."""
    with open(os.path.join(top, name), "rb") as f:
        text = f.read().decode("ascii")
    lines = text.split("\r\n")
    expect(lines[-1] == "" and all("\n" not in line for line in lines), f"{name}: every line ends in CR LF")
    started = [line for line in lines if line.startswith('"%~dp0engine-sim.exe" ')]
    expect(len(started) == 1, f"{name}: one start of the engine-sim beside it", 1, lines)
    expect(lines[-2] == "pause", f"{name}: its window kept open when engine-sim ends", "pause", lines[-2])
    options = started[0].split()[1:]
    expect(options[-2:] == ["--listen", "0.0.0.0"], f"{name}: serves other PCs", "--listen 0.0.0.0", options)
    env = dict(os.environ, WINEDEBUG="-all")
    env.setdefault("WINEPREFIX", "/tmp/engine-panel-wineprefix")
    tried = subprocess.run(["wine", os.path.join(top, "engine-sim.exe")] + options + ["--help"], capture_output=True,
                           text=True, timeout=120, env=env)
    expect(tried.returncode == 0 and tried.stdout.startswith("Usage: engine-sim"),
           f"{name}: engine-sim takes {' '.join(options)}", 0, (tried.returncode, tried.stderr))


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
                                                  "Bitstream", "SDL2", "Project Nayuki"])
    for path in (os.path.join(doc, "changelog.gz"), os.path.join(root, "share", "man", "man1", "engine-panel.1.gz"),
                 os.path.join(root, "share", "man", "man1", "engine-sim.1.gz"),
                 os.path.join(root, "share", "man", "man1", "engine-panel-find.1.gz")):
        with gzip.open(path, "rt", encoding="utf-8") as f:
            expect("engine" in f.read(), "a readable text in", path)




def elf_machine(path):
    with open(path, "rb") as f:
        header = f.read(20)
    expect(header[:4] == b"\x7fELF", f"{path} is a program", "ELF", header[:4])
    return int.from_bytes(header[18:20], "little")


def emulate_programs(lib, emulator):
    """Puts a wrapper in place of each packaged program that starts it under
    the emulator; the launchers in bin/ stay as packaged."""
    for name in ("engine-panel", "engine-sim"):
        program = os.path.join(lib, name)
        os.rename(program, program + ".emulated")
        with open(program, "w") as f:
            f.write(f'#!/bin/sh\nexec "{emulator}" "{program}.emulated" "$@"\n')
        os.chmod(program, 0o755)


def launcher_case(root, scratch, arch, emulator):
    expect_documents(root)
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    launcher = os.path.join(root, "bin", "engine-panel")
    expect(os.access(launcher, os.X_OK), "the engine-panel command", launcher, "missing")
    expect(os.access(os.path.join(root, "bin", "engine-sim"), os.X_OK), "the engine-sim command")
    for command, source in (("engine-panel", "engine-panel.sh"), ("engine-sim", "engine-sim.sh")):
        with open(os.path.join(root, "bin", command), "rb") as packaged, \
                open(os.path.join(PACKAGING, source), "rb") as ours:
            expect(packaged.read() == ours.read(), f"bin/{command} is packaging/{source} as on every machine")
    lib = os.path.join(root, "lib", "engine-panel")
    expect_bin_folder_holds([(lib, ""), (os.path.join(root, "share", "engine-panel", "web"), "web")])
    for name in ("engine-panel", "engine-sim"):
        machine = elf_machine(os.path.join(lib, name))
        expect(machine == ELF_MACHINES[arch], f"the ELF machine of {name}", ELF_MACHINES[arch], machine)
    check_find(os.path.join(root, "bin", "engine-panel-find"), arch, emulator)
    if emulator:
        emulate_programs(lib, emulator)
    env = {"HOME": home, "XDG_DATA_HOME": None}
    # Started from another folder: the launcher finds its files beside itself.
    elsewhere = os.path.join(scratch, "elsewhere")
    os.makedirs(elsewhere)

    # The panel follows the packaged engine-sim over a link of the test's own.
    link = f"engine-panel-package-e2e-{os.getpid()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    sim = EngineSim(os.path.join(root, "bin", "engine-sim"), scratch, False, link, ["--fixed", FIXED])

    def run():
        # One exchange a frame, opening the link one more; engine-sim prints its
        # count once a second, so the last start's frames are in it by then.
        time.sleep(1.5)
        before = sim.last_count("exchanges")
        start_and_end(launcher, elsewhere, False, env, EMULATED_START_LIMIT if emulator else None,
                      lambda: sim.last_count("exchanges") >= before + 3)

    try:
        sim.wait_serving(60)
        run()
        folder = os.path.join(home, ".local", "share", "engine-panel")
        for name in ("plane2.ico", "Torque.txr", "lcd.bmp"):
            expect(os.path.isfile(os.path.join(folder, name)), f"{name} in the user's folder")
        check_settings_kept(os.path.join(folder, "ZANTO.INI"), run)
    finally:
        code = sim.stop()
    expect(code == 0, "the packaged engine-sim ends with 0", 0, code)
    help_run = subprocess.run([os.path.join(root, "bin", "engine-sim"), "--help"], capture_output=True, text=True,
                              timeout=60)
    expect(help_run.returncode == 0, "engine-sim --help through bin/", 0, help_run.returncode)
    protocol = line_after(help_run.stdout, "FlightGear's protocol file")
    expect(protocol.endswith("engine-panel.xml") and os.path.isfile(protocol),
           "FlightGear's protocol file where engine-sim --help says", "an existing .../engine-panel.xml", protocol)
    if WEB_PAGE[0]:
        web = line_after(help_run.stdout, "The web page's files")
        expect(os.path.realpath(web) == os.path.realpath(os.path.join(root, "share", "engine-panel", "web")),
               "the web page where engine-sim --help says", os.path.join(root, "share", "engine-panel", "web"), web)
        expect_web_folder(web)


def check_find(program, arch, emulator):
    """engine-panel-find in bin, for ARCH, answering --help (it needs no
    file beside it)."""
    expect(os.access(program, os.X_OK), "the engine-panel-find command", program, "missing")
    machine = elf_machine(program)
    expect(machine == ELF_MACHINES[arch], "the ELF machine of engine-panel-find", ELF_MACHINES[arch], machine)
    done = subprocess.run(([emulator] if emulator else []) + [program, "--help"], capture_output=True, text=True,
                          timeout=60)
    expect(done.returncode == 0 and done.stdout.startswith("Usage: engine-panel-find"),
           "engine-panel-find --help", "exit 0, Usage: engine-panel-find ...", (done.returncode, done.stdout[:80]))


def files_below(folder):
    """The files below folder, by their paths from it."""
    return {os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(folder) for n in names}


def expect_bin_folder_holds(packaged, leave_out=()):
    """Each packaged folder's files in its place in the build's programs'
    folder (packaged: pairs of the two), but those left out."""
    for folder, place in packaged:
        here = os.path.normpath(os.path.join(BIN_FOLDER[0], place))
        missing = sorted(files_below(folder) - files_below(here) - set(leave_out))
        expect(not missing, f"the files of the package's {os.path.basename(folder)} in the build's programs' "
               f"folder {here}", [], missing)


def line_after(text, heading):
    """The line below the line that starts with heading, without its indent."""
    lines = text.splitlines()
    found = [i for i, line in enumerate(lines) if line.startswith(heading)]
    expect(found and found[0] + 1 < len(lines), f"a line below {heading!r}", heading, text[-300:])
    return lines[found[0] + 1].strip()


def expect_web_folder(folder):
    if not WEB_PAGE[0]:
        return
    for name in WEB_FILES:
        expect(os.path.isfile(os.path.join(folder, name)), f"{name} in the web folder {folder}")


def case_deb(package, scratch, arch, emulator):
    root = os.path.join(scratch, "root")
    subprocess.run(["dpkg-deb", "-x", package, root], check=True, timeout=60)
    info = subprocess.run(["dpkg-deb", "-f", package, "Depends"], capture_output=True, text=True, timeout=60).stdout
    for dependency in ("libsdl2-2.0-0", "libsdl2-image-2.0-0", "libgl1", "libglu1-mesa"):
        expect(dependency in info, f"{dependency} among the dependencies", dependency, info)
    architecture = subprocess.run(["dpkg-deb", "-f", package, "Architecture"], capture_output=True, text=True,
                                  timeout=60).stdout.strip()
    expect(architecture == arch, "the package's architecture", arch, architecture)
    usr = os.path.join(root, "usr")
    expect(os.path.isfile(os.path.join(usr, "share", "applications", "engine-panel.desktop")), "the desktop entry")
    expect(os.path.isfile(os.path.join(usr, "share", "icons", "hicolor", "32x32", "apps", "engine-panel.png")),
           "the icon in the icon theme")
    launcher_case(usr, scratch, arch, emulator)


def case_tgz(package, scratch, arch, emulator):
    folder = os.path.join(scratch, "unpacked")
    with tarfile.open(package) as t:
        t.extractall(folder)
    (top,) = os.listdir(folder)
    launcher_case(os.path.join(folder, top), scratch, arch, emulator)


CASES = {"zip": case_zip, "deb": case_deb, "tgz": case_tgz}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--arch", choices=sorted(ELF_MACHINES), help="the Linux packages' Debian architecture")
    parser.add_argument("--emulator", help="runs the packaged programs (packages for another machine)")
    parser.add_argument("--without-web", action="store_true", help="the build left the web page out")
    parser.add_argument("--bin", required=True, help="the build's programs' folder")
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("package")
    args = parser.parse_args()
    case, package = args.case, os.path.abspath(args.package)
    WEB_PAGE[0] = not args.without_web
    BIN_FOLDER[0] = os.path.abspath(args.bin)
    if case != "zip" and not args.arch:
        print("the Linux packages need --arch")
        return 1
    emulator = args.emulator and shutil.which(args.emulator)
    if args.emulator and not emulator:
        print(f"{args.emulator} is missing")
        return 1
    if not os.environ.get("DISPLAY"):
        print("DISPLAY is not set: these tests need an X display (scripts/test starts one)")
        return 1
    if not os.path.isfile(package):
        print(f"{package} is missing")
        return 1
    scratch = tempfile.mkdtemp(prefix="package-e2e-")
    try:
        CASES[case](package, scratch, args.arch, emulator)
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
