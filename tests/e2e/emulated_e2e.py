#!/usr/bin/env python3
"""End-to-end tests of a cross-built panel run under an emulator (the arm64
build under qemu), on the X display named by DISPLAY: its picture must be the
host build's panel's for the same values, up to the renderer's rounding.

    emulated_e2e.py --emulator PROGRAM --host-bin FOLDER --assets FOLDER
                    --engine-sim PROGRAM [--shots FOLDER] PANEL CASE

CASE link_matches_host: both the panel and engine-sim of the cross build,
over the simulator link. CASE network_matches_host: the cross-built panel
against the host build's engine-sim as data server, as a Pi beside the
simulator PC. Each case prints the cross-built panel's frames per second
(for the record only).
"""

import os
import shutil
import subprocess
import sys
import time

import harness as e2e
from harness import (FIXED, LAN_TITLE, EngineSim, Failure, Table, client_pixels, difference, expect, host_picture,
                     network_settings, only_on, panel_picture, run_cases, start_engine_sim, wait_for)

# Emulated, the panel takes seconds to its first frame and a frame takes a
# quarter of a second.
EMULATED_START_LIMIT = 120
# Where the emulated panel opens (400 x 400), away from the host panel's place.
EMULATED_PLACE = (560, 80)
# How long the frame rate is measured.
RATE_SECONDS = 6
# Mesa's renderer for arm64 filters textures with other roundings than the
# host's: the same frame differs by up to 3 in a colour channel here and there.
# A needle or a readout off by one step differs by far more.
CHANNEL_TOLERANCE = 8


def near(picture, wanted):
    return difference(picture, wanted)[0] <= CHANNEL_TOLERANCE


def emulated(emulator, program, folder):
    """A command that runs program under the emulator, as a registered binfmt
    handler would: the tests' process helpers then start it like any other."""
    wrapper = os.path.join(folder, "emulated-" + os.path.basename(program))
    with open(wrapper, "w") as f:
        f.write(f'#!/bin/sh\nexec "{emulator}" "{program}" "$@"\n')
    os.chmod(wrapper, 0o755)
    return wrapper


def emulated_matches(panel_program, folder, settings_at, assets, title, wanted, counter, shot):
    """Runs the emulated panel until its picture is wanted, measures its frame
    rate with counter() (frames so far, as the server counts them; printed
    once a second) and ends it with Escape."""
    # The host panel's last frames counted first: they must not pass for the
    # emulated panel's.
    time.sleep(1.5)
    before = counter()
    x, y = EMULATED_PLACE
    panel, window = panel_picture(panel_program, folder, settings_at(x, y), assets, title, EMULATED_START_LIMIT)
    try:
        # Until it has drawn, its window may show what was on the screen there
        # (it opens away from where the host panel was). Opening the link makes
        # an exchange of its own: three counts make sure a frame is shown.
        wait_for("frames of the emulated panel", lambda: counter() >= before + 3, 90)
        first, started = counter(), time.monotonic()
        last = [b""]

        def shows_wanted():
            last[0] = client_pixels(window)
            return near(last[0], wanted)

        try:
            wait_for("the host build's picture", shows_wanted, 60)
        except Failure:
            largest, count = difference(last[0], wanted)
            raise Failure(f"the host build's picture: expected channels within {CHANNEL_TOLERANCE}, got {count} "
                          f"channels off, by up to {largest}")
        largest, count = difference(last[0], wanted)
        print(f"picture against the host build's: {count} of {len(wanted)} channels differ, by up to {largest}")
        if shot:
            subprocess.run(["import", "-window", "root", "-crop", f"400x400+{x}+{y}", shot], capture_output=True,
                           timeout=30)
        time.sleep(max(0.0, RATE_SECONDS - (time.monotonic() - started)))
        print(f"frames per second under emulation: {(counter() - first) / (time.monotonic() - started):.1f}")
        e2e.end_without_box(panel, window)
    finally:
        panel.stop()


def shot_path(shots, name):
    if not shots:
        return None
    os.makedirs(shots, exist_ok=True)
    return os.path.join(os.path.abspath(shots), name)


def emulator_path(emulator):
    found = shutil.which(emulator)
    expect(found is not None, "the emulator", emulator, "missing")
    return found


def case_link(panel, sim, folder, wine, assets, shots, emulator, host_bin):
    """The emulated panel over the link to the emulated engine-sim."""
    emulator = emulator_path(emulator)
    shot = shot_path(shots, "emulated-link.png")
    link = f"engine-panel-emulated-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    server = EngineSim(emulated(emulator, sim, folder), folder, False, link, ["--fixed", FIXED])
    try:
        server.wait_serving(60)
        def settings(x, y):
            return e2e.settings_text(x, y, 400, 400, "N").encode()

        wanted = host_picture(os.path.join(host_bin, "engine-panel"), os.path.join(folder, "host"),
                              settings, assets, e2e.TITLE)
        # One exchange per frame.
        emulated_matches(emulated(emulator, panel, folder), os.path.join(folder, "emulated"), settings, assets,
                         e2e.TITLE, wanted, lambda: server.last_count("exchanges"), shot)
    finally:
        code = server.stop()
    expect(code == 0, "the emulated engine-sim ends with 0", 0, code)


def case_network(panel, sim, folder, wine, assets, shots, emulator, host_bin):
    """The emulated panel in network mode against the host build's engine-sim."""
    emulator = emulator_path(emulator)
    shot = shot_path(shots, "emulated-network.png")
    server, port, _ = start_engine_sim(os.path.join(host_bin, "engine-sim"), folder, False,
                                       ["--fixed", FIXED])
    try:
        def settings(x, y):
            return network_settings(port, x, y)

        wanted = host_picture(os.path.join(host_bin, "engine-panel"), os.path.join(folder, "host"),
                              settings, assets, LAN_TITLE)
        # Ten requests per frame.
        emulated_matches(emulated(emulator, panel, folder), os.path.join(folder, "emulated"), settings, assets,
                         LAN_TITLE, wanted, lambda: server.last_count("requests") // 10, shot)
    finally:
        code = server.stop()
    expect(code == 0, "engine-sim ends with 0", 0, code)


CASES = {"link_matches_host": only_on("qemu")(case_link), "network_matches_host": only_on("qemu")(case_network)}
TABLES = (Table("cases", CASES, ("--emulator", "{emulator}", "--host-bin", "{host_bin}", "--assets", "{assets}",
                                 "--engine-sim", "{engine_sim}", "--shots", "{shots}", "{panel}")),)


if __name__ == "__main__":
    sys.exit(run_cases(TABLES, "emulated-e2e-", extra=("emulator", "host-bin")))
