#!/usr/bin/env python3
"""End-to-end tests of the panel fed from X-Plane through engine-sim
--source xplane, natively or as the Windows build under Wine, on the X display
named by DISPLAY. X-Plane is the tests' stand-in (a native program, also for
the Windows build), on a port of 127.0.0.1 the system picks.

    xplane_e2e.py [--wine] --assets FOLDER --engine-sim PROGRAM --stand-in PROGRAM PANEL CASE
"""

import argparse
import math
import os
import signal
import struct
import subprocess
import sys
import time

import panel_e2e as e2e
from panel_e2e import Failure, expect, wait_for
from sim_link_e2e import EngineSim, client_pixels, run_cases
from network_e2e import start_lan_panel, start_engine_sim, steady_pixels

INDICATORS = "sim/cockpit2/engine/indicators/"
# What the stand-in serves: torque in N m, propeller speed in rpm, ITT in
# degrees C, N1 and N2 in percent, the torque scale in N m and the propeller
# redline in rad/s (2000 rpm).
XPLANE = {
    INDICATORS + "torque_n_mtr[0]": 2125, INDICATORS + "torque_n_mtr[1]": 1250,
    INDICATORS + "prop_speed_rpm[0]": 1900, INDICATORS + "prop_speed_rpm[1]": 1400,
    INDICATORS + "ITT_deg_C[0]": 700, INDICATORS + "ITT_deg_C[1]": 520,
    INDICATORS + "N1_percent[0]": 96.5, INDICATORS + "N1_percent[1]": 70,
    INDICATORS + "N2_percent[0]": 80, INDICATORS + "N2_percent[1]": 60,
    "sim/aircraft/controls/acf_trq_max_eng": 2500,
    "sim/aircraft/controls/acf_RSC_redline_prp": 2000 * 2 * math.pi / 60,
}
# How long X-Plane may take to show up again, or to be shown gone.
LIMIT = 2.0


def single(value):
    """value as the 32-bit float X-Plane sends."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def converted():
    """The --fixed text of what engine-sim serves for XPLANE, converted the
    way it converts, in the same double arithmetic."""
    x = {name: single(value) for name, value in XPLANE.items()}
    redline_rpm = x["sim/aircraft/controls/acf_RSC_redline_prp"] * 60.0 / (2 * math.pi)
    torque_max = x["sim/aircraft/controls/acf_trq_max_eng"]
    values = {}
    for engine in (0, 1):
        n = engine + 1
        values[f"Torque{n}"] = x[INDICATORS + f"torque_n_mtr[{engine}]"] / torque_max
        values[f"PropRPM{n}"] = x[INDICATORS + f"prop_speed_rpm[{engine}]"] / redline_rpm
        values[f"ITT{n}"] = (x[INDICATORS + f"ITT_deg_C[{engine}]"] + 273.15) * 1.8
        values[f"NH{n}"] = x[INDICATORS + f"N1_percent[{engine}]"]
        values[f"NL{n}"] = x[INDICATORS + f"N2_percent[{engine}]"]
    return ",".join(f"{name}={value!r}" for name, value in values.items())


class StandIn:
    """The X-Plane stand-in program; stopped and started again on its port."""

    def __init__(self, program, folder, port=0):
        self.program = program
        self.folder = folder
        self.start(port)

    def start(self, port):
        self.log = open(os.path.join(self.folder, "xplane-stand-in.log"), "ab")
        args = [self.program, "--port", str(port)] + [f"{name}={value!r}" for name, value in XPLANE.items()]
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=self.log, stdin=subprocess.DEVNULL)
        line = self.process.stdout.readline().decode()
        expect(line.startswith("udp port: "), "the stand-in's first line", "udp port: N", line)
        self.port = int(line.split(": ")[1])

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=10)
        self.process.stdout.close()
        self.log.close()

    def restart(self):
        self.start(self.port)


def timed_wait(what, check, limit):
    """Seconds until check() holds, failing after limit."""
    started = time.monotonic()
    wait_for(what, check, limit)
    return time.monotonic() - started


def case_follows_xplane(panel_program, sim_program, stand_in_program, folder, wine, assets):
    """The panel over the simulator link shows through engine-sim --source
    xplane exactly the picture of engine-sim --fixed with the converted
    values; zeros within 2 s of X-Plane stopping, the values again within
    2 s of it starting again, the panel and engine-sim untouched."""
    link = f"engine-panel-xplane-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    stand_in = StandIn(stand_in_program, folder)
    sims = [EngineSim(sim_program, folder, wine, link, ["--fixed", converted()])]
    panel = None
    try:
        sims[-1].wait_serving(60 if wine else 10)
        settings = e2e.settings_text(100, 80, 400, 400, "N").encode()
        panel, window = e2e.start_for_keys(panel_program, folder, wine, settings, assets)
        reference = wait_for("the converted values from engine-sim --fixed",
                             lambda: steady_pixels(window, None), 30)
        expect(sims[-1].stop() == 0, "engine-sim --fixed ends with 0")
        zeros = wait_for("zeros once engine-sim --fixed has stopped",
                         lambda: (lambda p: p if p != reference else None)(client_pixels(window)), 5)

        sims.append(EngineSim(sim_program, folder, wine, link, ["--source", f"xplane=127.0.0.1:{stand_in.port}"]))
        sims[-1].wait_serving(60 if wine else 10)
        shown = timed_wait("X-Plane's values, the picture of engine-sim --fixed",
                           lambda: client_pixels(window) == reference, 10)
        print(f"X-Plane's values shown {shown:.2f} s after engine-sim said it was serving")

        stand_in.stop()
        gone = timed_wait("zeros once X-Plane has stopped", lambda: client_pixels(window) == zeros, 5)
        print(f"zeros {gone:.2f} s after X-Plane stopped")
        stand_in.restart()
        back = timed_wait("X-Plane's values again", lambda: client_pixels(window) == reference, 5)
        print(f"values back {back:.2f} s after X-Plane started again")
        expect(gone < LIMIT and back < LIMIT, "zeros and values back within 2 s", f"< {LIMIT} s each",
               f"{gone:.2f} s, {back:.2f} s")
        expect(sims[-1].process.poll() is None, "engine-sim still runs", None, sims[-1].process.returncode)
        expect(e2e.window_named("Error") is None, "no message box")
        e2e.end_with_escape(panel, window)
    finally:
        for sim in sims:
            sim.stop()
        if panel is not None:
            panel.stop()
        stand_in.stop()
    last = sims[-1].output().strip().splitlines()[-1]
    expect(last.startswith("exchanges: ") and int(last.split(": ")[1]) > 0, "the datagrams counted at exit",
           "exchanges: N (N > 0)", last)


def case_network_through_xplane(panel_program, sim_program, stand_in_program, folder, wine, assets):
    """A panel on another PC: engine-sim --source xplane --tcp 0 serves
    X-Plane's converted values, and the panel in network mode shows the
    picture of engine-sim --fixed with them over the link."""
    link = f"engine-panel-xplane-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    stand_in = StandIn(stand_in_program, folder)
    try:
        fixed = EngineSim(sim_program, folder, wine, link, ["--fixed", converted()])
        try:
            fixed.wait_serving(60 if wine else 10)
            settings = e2e.settings_text(100, 80, 400, 400, "N").encode()
            link_panel, window = e2e.start_for_keys(panel_program, folder, wine, settings, assets)
            reference = wait_for("the converted values from engine-sim --fixed",
                                 lambda: steady_pixels(window, None), 30)
            e2e.end_with_escape(link_panel, window)
            link_panel.stop()
        finally:
            fixed.stop()
        server, port, _ = start_engine_sim(sim_program, folder, wine,
                                           ["--source", f"xplane=127.0.0.1:{stand_in.port}"])
        try:
            panel, window = start_lan_panel(panel_program, folder, wine, port, assets)
            try:
                wait_for("X-Plane's values in network mode", lambda: client_pixels(window) == reference, 10)
                expect(e2e.window_named("Error") is None, "no message box")
                e2e.end_with_escape(panel, window)
            finally:
                panel.stop()
        finally:
            code = server.stop()
        expect(code == 0 or wine, "engine-sim ends with 0", 0, code)
    finally:
        stand_in.stop()


CASES = {
    "follows_xplane": case_follows_xplane,
    "network_through_xplane": case_network_through_xplane,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stand-in", required=True)
    known, rest = parser.parse_known_args()
    stand_in = os.path.abspath(known.stand_in)
    cases = {name: (lambda case: lambda panel, sim, folder, wine, assets, shots:
                    case(panel, sim, stand_in, folder, wine, assets))(case) for name, case in CASES.items()}
    sys.argv = [sys.argv[0]] + rest
    return run_cases(cases, "xplane-e2e-")


if __name__ == "__main__":
    sys.exit(main())
