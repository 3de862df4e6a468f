#!/usr/bin/env python3
"""End-to-end tests of the panel fed by engine-sim over the simulator link,
natively or as the Windows build under Wine, on the X display named by
DISPLAY. Both programs meet on a link name of the test's own.

    sim_link_e2e.py [--wine] --assets FOLDER --engine-sim PROGRAM [--shots FOLDER] PANEL CASE
"""

import os
import signal
import subprocess
import sys
import time

import harness as e2e
from harness import (FIXED, PANEL_WITH_ENGINE_SIM, EngineSim, Failure, Table, client_pixels, expect, readout_colours,
                     run_cases, run_options, start_serving, steady_pixels, stop_all, wait_for)


def case_follows_engine_sim(panel_program, sim_program, folder, wine, assets, shots):
    """Zeros before engine-sim; its values after a re-creation (F12 twice);
    zeros again at once when it stops, its values again within a second when
    it is back, without a re-creation; no box, and Escape ends with 0."""
    link = f"engine-panel-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    settings = e2e.settings_text(100, 80, 400, 400).encode()
    panel, window = e2e.start_for_keys(panel_program, folder, wine, settings, assets)
    sims = []
    try:
        time.sleep(0.5)
        zeros = client_pixels(window)
        start_serving(sims, sim_program, folder, wine, link, ["--fixed", FIXED])
        time.sleep(0.5)
        expect(client_pixels(window) == zeros, "zeros until the window is re-created")

        for _ in range(2):
            e2e.xdotool("key", "F12")
            time.sleep(0.3)
            window = wait_for("the panel window with the focus", e2e.focused_panel, 30)
        values = wait_for("engine-sim's values shown after the re-creation",
                          lambda: (lambda p: p if p != zeros else None)(client_pixels(window)), 10)

        expect(sims[-1].stop() == 0, "engine-sim ends with 0")
        wait_for("zeros once engine-sim has stopped", lambda: client_pixels(window) == zeros, 2)

        start_serving(sims, sim_program, folder, wine, link, ["--fixed", FIXED])
        started = time.monotonic()
        wait_for("engine-sim's values again without a re-creation", lambda: client_pixels(window) == values, 3)
        print(f"values back {time.monotonic() - started:.2f} s after engine-sim said it was serving")
        e2e.end_without_box(panel, window)
    finally:
        stop_all(panel, sims)


def case_records_32(panel_program, sim_program, folder, wine, assets, shots):
    """A server that takes only 32-bit reads (engine-sim --records 32, as
    older interface modules and their stand-ins): the panel opens the link
    and shows its values; the same values from plain engine-sim, which takes
    both forms, give the very same pixels."""
    link = f"engine-panel-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    settings = e2e.settings_text(100, 80, 400, 400).encode()
    sims = []
    panel = None
    try:
        start_serving(sims, sim_program, folder, wine, link, ["--records", "32", "--fixed", FIXED])
        panel, window = e2e.start_for_keys(panel_program, folder, wine, settings, assets)
        time.sleep(0.5)
        only32 = client_pixels(window)
        expect(sims[-1].stop() == 0, "engine-sim --records 32 ends with 0")
        # Only a picture of served values changes when the server goes.
        wait_for("the picture changing once engine-sim --records 32 has stopped",
                 lambda: client_pixels(window) != only32, 2)
        start_serving(sims, sim_program, folder, wine, link, ["--fixed", FIXED])
        wait_for("the same picture from plain engine-sim", lambda: client_pixels(window) == only32, 3)
        e2e.end_without_box(panel, window)
    finally:
        stop_all(panel, sims)


def case_output_full_at_start(panel_program, sim_program, folder, wine, assets, shots):
    """engine-sim --tcp 0, its standard output a pipe already full and
    unread when it starts, its port line the first it has to write: the
    panel shows its values all the same, the very pixels plain
    engine-sim gives for them; its lines wait in the pipe, and it ends with
    0 once they are read."""
    link = f"engine-panel-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    settings = e2e.settings_text(100, 80, 400, 400).encode()
    read_end, write_end = e2e.full_pipe()
    env = dict(os.environ, WINEDEBUG="-all")
    if wine:
        env.setdefault("WINEPREFIX", "/tmp/engine-panel-wineprefix")
    sims = []
    panel = blocked = None
    try:
        # The panel first, for the picture of no link: how long engine-sim
        # takes to open its link (seconds under Wine on a loaded machine) is
        # then no question, since F12 opens the link again.
        panel, window = e2e.start_for_keys(panel_program, folder, wine, settings, assets)
        zeros = wait_for("the picture without a link", lambda: steady_pixels(window, None), 10)
        with open(os.path.join(folder, "blocked-engine-sim.log"), "wb") as errors:
            blocked = subprocess.Popen((["wine", sim_program] if wine else [sim_program]) +
                                       ["--fixed", FIXED, "--tcp", "0"], env=env, stdin=subprocess.DEVNULL,
                                       stdout=write_end, stderr=errors, start_new_session=True)
        os.close(write_end)
        write_end = None
        served = None
        for _ in range(5):
            for _ in range(2):  # F12 toggles the frame: twice gives the window back as it was
                e2e.xdotool("key", "F12")
                # Not the window the re-creation is destroying, which keeps its last picture.
                window = wait_for("the re-created panel window with the focus", lambda old=window[0]: (
                    lambda w: w if w and w[0] != old else None)(e2e.focused_panel()), 30)
            try:
                served = wait_for("engine-sim's values", lambda: steady_pixels(window, zeros), 3)
                break
            except Failure:
                continue
        expect(served is not None, "engine-sim's values on the panel, its output full", "a picture of values",
               "the picture without a link after 10 re-creations")
        expect(blocked.poll() is None, "engine-sim with its output full", "running", blocked.returncode)
        lines = e2e.drained(read_end, lambda got: b"exchanges: " in got, 60 if wine else 10)
        expect(b"exchanges: " in lines, "its count once the pipe is read", "exchanges: N", lines[-200:])
        if wine:
            subprocess.run(["wine", "taskkill", "/im", os.path.basename(sim_program)], env=env, capture_output=True,
                           timeout=60)
        else:
            blocked.terminate()
        expect(blocked.wait(30) == 0, "its exit code once its output is read", 0, blocked.returncode)
        wait_for("the picture changing once it has stopped", lambda: client_pixels(window) != served, 10)
        start_serving(sims, sim_program, folder, wine, link, ["--fixed", FIXED])
        wait_for("the same picture from engine-sim with its output read", lambda: client_pixels(window) == served, 3)
        e2e.end_without_box(panel, window)
    finally:
        if blocked is not None and blocked.poll() is None:
            os.killpg(blocked.pid, signal.SIGKILL)
            blocked.wait()
        if write_end is not None:
            os.close(write_end)
        os.close(read_end)
        stop_all(panel, sims)


# Profiles for engine-sim's own aircraft and another, in the panel's
# aircraft folder: the stand-in's torque of 85.3 % is in its caution range
# and its ITT1 (raw 2000, 838 C) past its red radial; the other's are not.
STAND_IN_PROFILE = b"[AIRCRAFT]\r\nTITLE=engine-sim stand-in\r\n[TORQUE]\r\nGREEN=0-80\r\nCAUTION=80-100\r\n" \
    b"RED=100\r\n[ITT]\r\nGREEN=400-700\r\nCAUTION=700-800\r\nRED=800\r\n"
OTHER_PROFILE = b"[AIRCRAFT]\r\nTITLE=Other Twin\r\n[TORQUE]\r\nGREEN=0-100\r\nRED=100\r\n" \
    b"[ITT]\r\nGREEN=400-900\r\nRED=900\r\n"


def case_profile_by_title(panel_program, sim_program, folder, wine, assets, shots):
    """The panel matches the title engine-sim serves with the profiles of
    its aircraft folder: the torque readout turns amber and the ITT readout
    of 838 C red; another aircraft's limits are shown within 2 s of it
    coming in (engine-sim started again with another title)."""
    link = f"engine-panel-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    settings = e2e.settings_text(100, 80, 400, 800).encode()
    os.makedirs(os.path.join(folder, "aircraft"), exist_ok=True)
    e2e.write(os.path.join(folder, "aircraft"), "STANDIN.INI", STAND_IN_PROFILE)
    e2e.write(os.path.join(folder, "aircraft"), "OTHER.INI", OTHER_PROFILE)
    sims = []
    panel = None
    try:
        start_serving(sims, sim_program, folder, wine, link, ["--fixed", FIXED])
        panel, window = e2e.start_for_keys(panel_program, folder, wine, settings, assets)

        def colours():
            pixels = client_pixels(window)
            return readout_colours(window, pixels, -3.02, 4.98, 4), readout_colours(window, pixels, -2.95, -3.85, 3)

        def stand_in_shown():
            (_, torque_amber, _), (itt_red, _, _) = colours()
            return torque_amber > 20 and itt_red > 20

        wait_for("the stand-in's amber torque and red ITT readouts", stand_in_shown, 5)
        if shots:
            os.makedirs(shots, exist_ok=True)
            subprocess.run(["import", "-window", window[0], os.path.join(shots, "limits-panel.png")], timeout=30)
        expect(sims[-1].stop() == 0, "engine-sim ends with 0")
        start_serving(sims, sim_program, folder, wine, link, ["--fixed", FIXED, "--title", "Other Twin"])
        served = time.monotonic()

        def other_shown():
            (torque_red, torque_amber, torque_white), (itt_red, itt_amber, itt_white) = colours()
            # engine-sim's values again (not the zeros of no simulator), in white.
            return torque_red + torque_amber + itt_red + itt_amber == 0 and torque_white > 20 and itt_white > 20

        wait_for("the other aircraft's limits: white readouts of engine-sim's values", other_shown, 2)
        print(f"the other aircraft's limits {time.monotonic() - served:.2f} s after engine-sim served it")
        e2e.end_without_box(panel, window)
    finally:
        stop_all(panel, sims)


def case_engine_sim_cli(panel_program, sim_program, folder, wine, assets, shots):
    """--help, bad arguments, a second server on the same link, and a stop."""
    link = f"engine-panel-e2e-{os.getpid()}-{time.monotonic_ns()}"
    command = ["wine", sim_program] if wine else [sim_program]
    env = dict(os.environ, ENGINE_PANEL_LINK=link, WINEDEBUG="-all")
    help_run = subprocess.run(command + ["--help"], capture_output=True, text=True, timeout=120, env=env)
    expect(help_run.returncode == 0, "exit code of --help", 0, help_run.returncode)
    expect("Usage: engine-sim" in help_run.stdout, "usage text", "Usage: engine-sim ...", help_run.stdout[:80])
    bads = (["--speed", "0"], ["--fixed", "Torque3=1"], ["--bogus"], ["--speed"], ["--records", "64"])
    for bad, (code, _, err) in zip(bads, run_options(command, bads, env, wine)):
        expect(code == 2, f"exit code for {bad}", 2, f"{code}, standard error: {err!r}")
        expect("engine-sim:" in err and "--help" in err, f"message for {bad}", "engine-sim: ...", err)

    first = EngineSim(sim_program, folder, wine, link, [])
    try:
        first.wait_serving(60 if wine else 10)
        second = subprocess.run(command, capture_output=True, text=True, timeout=60, env=env)
        expect(second.returncode == 2, "exit code of a second engine-sim", 2, second.returncode)
        expect("already" in second.stderr, "the second says a server is running", "... already ...", second.stderr)
    finally:
        code = first.stop()
    expect(code == 0, "exit code of engine-sim when stopped", 0, code)
    if wine:
        return
    # Ctrl+C, kill's default and a closed terminal all end it cleanly.
    for stop_signal in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        sim = EngineSim(sim_program, folder, wine, link, [])
        sim.wait_serving(10)
        sim.process.send_signal(stop_signal)
        code = sim.process.wait(timeout=10)
        sim.log.close()
        expect(code == 0, f"exit code after {stop_signal.name}", 0, code)
        last = sim.output().strip().splitlines()[-1]
        expect(last.startswith("exchanges: "), f"the count printed at exit after {stop_signal.name}", "exchanges: N",
               last)


CASES = {
    "follows_engine_sim": case_follows_engine_sim,
    "records_32": case_records_32,
    "output_full_at_start": case_output_full_at_start,
    "profile_by_title": case_profile_by_title,
    "engine_sim_cli": case_engine_sim_cli,
}


TABLES = (Table("cases", CASES, PANEL_WITH_ENGINE_SIM),)

if __name__ == "__main__":
    sys.exit(run_cases(TABLES, "sim-link-e2e-"))
