#!/usr/bin/env python3
"""End-to-end tests of the panel fed from X-Plane through engine-sim
--source xplane, natively or as the Windows build under Wine, on the X display
named by DISPLAY. X-Plane is the tests' stand-in (a native program, also for
the Windows build), on a port of 127.0.0.1 the system picks, answering from a
send port of its own as X-Plane does. Its beacon goes by unicast to a port
of 127.0.0.1 the test gives engine-sim; the multicast case runs inside a
network namespace of its own, where nothing leaves this machine.

    xplane_e2e.py [--wine] --assets FOLDER --engine-sim PROGRAM --stand-in PROGRAM PANEL CASE
"""

import argparse
import math
import os
import signal
import socket
import struct
import subprocess
import sys
import time

import harness as e2e
import page_e2e as page
from harness.chromium import Chromium
from harness import (EngineSim, Failure, Table, client_pixels, difference, expect, listed, multicast_missing, only_on, readout_colours,
                     run_cases, start_engine_sim, start_lan_panel, steady_pixels, wait_for)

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
    "sim/aircraft/engine/acf_ITT_is_C": 1,
}
# An aircraft whose ITT is in degrees F (1292 F = 700 C).
XPLANE_FAHRENHEIT = dict(XPLANE, **{
    INDICATORS + "ITT_deg_C[0]": 1292, INDICATORS + "ITT_deg_C[1]": 968,
    "sim/aircraft/engine/acf_ITT_is_C": 0,
})
# An aircraft with limits: torque (ft-lb; 2500 N m is 1844 ft-lb) green to
# 1500 and amber above, so 85 % is amber; ITT green 400 to 650 C and red
# from 650, so engine 1's 700 C is red and engine 2's 520 white.
LIMITS = "sim/aircraft/limits/"
XPLANE_LIMITS = dict(XPLANE, **{
    LIMITS + "green_lo_TRQ": 0, LIMITS + "green_hi_TRQ": 1500,
    LIMITS + "yellow_lo_TRQ": 1500, LIMITS + "yellow_hi_TRQ": 1844,
    LIMITS + "green_lo_ITT": 400, LIMITS + "green_hi_ITT": 650,
    LIMITS + "red_lo_ITT": 650, LIMITS + "red_hi_ITT": 1200,
})
# How far a channel of the page's picture may lie from the native panel's
# where the faces carry an aircraft's marks.
MARKED_TOLERANCE = 24
# How long X-Plane may take to show up again, or to be shown gone.
LIMIT = 2.0


def single(value):
    """value as the 32-bit float X-Plane sends."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def converted(served=XPLANE):
    """The --fixed text of what engine-sim serves for served, converted the
    way it converts, in the same double arithmetic."""
    x = {name: single(value) for name, value in served.items()}
    fahrenheit = x["sim/aircraft/engine/acf_ITT_is_C"] == 0
    redline_rpm = x["sim/aircraft/controls/acf_RSC_redline_prp"] * 60.0 / (2 * math.pi)
    torque_max = x["sim/aircraft/controls/acf_trq_max_eng"]
    values = {}
    for engine in (0, 1):
        n = engine + 1
        values[f"Torque{n}"] = x[INDICATORS + f"torque_n_mtr[{engine}]"] / torque_max
        values[f"PropRPM{n}"] = x[INDICATORS + f"prop_speed_rpm[{engine}]"] / redline_rpm
        itt = x[INDICATORS + f"ITT_deg_C[{engine}]"]
        values[f"ITT{n}"] = itt + 459.67 if fahrenheit else (itt + 273.15) * 1.8
        values[f"NH{n}"] = x[INDICATORS + f"N1_percent[{engine}]"]
        values[f"NL{n}"] = x[INDICATORS + f"N2_percent[{engine}]"]
    return ",".join(f"{name}={value!r}" for name, value in values.items())


class StandIn:
    """The X-Plane stand-in program; stopped and started again on its port."""

    def __init__(self, program, folder, port=0, served=XPLANE, extra=()):
        self.program = program
        self.folder = folder
        self.served = served
        self.extra = list(extra)
        self.start(port)

    def start(self, port):
        self.log = open(os.path.join(self.folder, "xplane-stand-in.log"), "ab")
        args = ([self.program, "--port", str(port)] + self.extra +
                [f"{name}={value!r}" for name, value in self.served.items()])
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=self.log, stdin=subprocess.PIPE)
        line = self.process.stdout.readline().decode()
        expect(line.startswith("udp port: "), "the stand-in's first line", "udp port: N", line)
        self.port = int(line.split(": ")[1])

    def set(self, values):
        """Changes values while it serves, as X-Plane does when they change."""
        for name, value in values.items():
            self.process.stdin.write(f"{name}={value!r}\n".encode())
        self.process.stdin.flush()

    def stop(self):
        self.process.stdin.close()
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=10)
        self.process.stdout.close()
        self.log.close()

    def restart(self):
        self.start(self.port)


def stop_all(*programs):
    """Stops each program that was started (None: not started)."""
    for program in programs:
        if program is not None:
            program.stop()


def free_udp_port():
    """A UDP port of 127.0.0.1 free a moment ago."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def own_ports(beacon_port=None):
    """engine-sim's local port, and with beacon_port its beacon port (taken
    on 127.0.0.1 only), for this test alone: ports no other test uses."""
    os.environ["ENGINE_SIM_XPLANE_PORT"] = str(free_udp_port())
    if beacon_port is not None:
        os.environ["ENGINE_SIM_XPLANE_BEACON_PORT"] = str(beacon_port)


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
    own_ports()
    stand_in = StandIn(stand_in_program, folder)

    def stop_and_start(window, reference, zeros, sim):
        stand_in.stop()
        gone = timed_wait("zeros once X-Plane has stopped", lambda: client_pixels(window) == zeros, 5)
        print(f"zeros {gone:.2f} s after X-Plane stopped")
        stand_in.restart()
        back = timed_wait("X-Plane's values again", lambda: client_pixels(window) == reference, 5)
        print(f"values back {back:.2f} s after X-Plane started again")
        expect(gone < LIMIT and back < LIMIT, "zeros and values back within 2 s", f"< {LIMIT} s each",
               f"{gone:.2f} s, {back:.2f} s")
        expect(sim.process.poll() is None, "engine-sim still runs", None, sim.process.returncode)

    try:
        output = shows_like_fixed(panel_program, sim_program, folder, wine, assets, XPLANE,
                                  ["--source", f"xplane=127.0.0.1:{stand_in.port}"], stop_and_start)
    finally:
        stand_in.stop()
    last = output.strip().splitlines()[-1]
    expect(last.startswith("exchanges: ") and int(last.split(": ")[1]) > 0, "the datagrams counted at exit",
           "exchanges: N (N > 0)", last)


def case_network_through_xplane(panel_program, sim_program, stand_in_program, folder, wine, assets):
    """A panel on another PC: engine-sim --source xplane --tcp 0 serves
    X-Plane's converted values, and the panel in network mode shows the
    picture of engine-sim --fixed with them over the link."""
    link = f"engine-panel-xplane-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    own_ports()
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
                e2e.end_without_box(panel, window)
            finally:
                panel.stop()
        finally:
            code = server.stop()
        expect(code == 0 or wine, "engine-sim ends with 0", 0, code)
    finally:
        stand_in.stop()


def shows_like_fixed(panel_program, sim_program, folder, wine, assets, served, source_args, then=None):
    """The panel over the link shows through engine-sim source_args exactly
    the picture of engine-sim --fixed with served converted; then, when
    given, is called with the window, that picture, the one without
    engine-sim, and the engine-sim of source_args. engine-sim's output."""
    link = f"engine-panel-xplane-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    sims = [EngineSim(sim_program, folder, wine, link, ["--fixed", converted(served)])]
    panel = None
    try:
        sims[-1].wait_serving(60 if wine else 10)
        settings = e2e.settings_text(100, 80, 400, 400, "N").encode()
        panel, window = e2e.start_for_keys(panel_program, folder, wine, settings, assets)
        wait_for("the panel reading engine-sim --fixed", lambda: sims[-1].last_count("exchanges") > 0, 30)
        reference = wait_for("the converted values from engine-sim --fixed",
                             lambda: steady_pixels(window, None), 30)
        expect(sims[-1].stop() == 0, "engine-sim --fixed ends with 0")
        zeros = wait_for("another picture once engine-sim --fixed has stopped",
                         lambda: (lambda p: p if p != reference else None)(client_pixels(window)), 5)
        sims.append(EngineSim(sim_program, folder, wine, link, source_args))
        sims[-1].wait_serving(60 if wine else 10)
        shown = timed_wait("X-Plane's values, the picture of engine-sim --fixed",
                           lambda: client_pixels(window) == reference, 15)
        print(f"X-Plane's values shown {shown:.2f} s after engine-sim said it was serving")
        if then is not None:
            then(window, reference, zeros, sims[-1])
        e2e.end_without_box(panel, window)
    finally:
        for sim in sims:
            sim.stop()
        if panel is not None:
            panel.stop()
    return sims[-1].output()


def case_itt_in_fahrenheit(panel_program, sim_program, stand_in_program, folder, wine, assets):
    """An aircraft whose ITT dataref is in degrees F (its acf_ITT_is_C 0):
    the picture of engine-sim --fixed with F + 459.67 degrees Rankine."""
    own_ports()
    stand_in = StandIn(stand_in_program, folder, served=XPLANE_FAHRENHEIT)
    try:
        shows_like_fixed(panel_program, sim_program, folder, wine, assets, XPLANE_FAHRENHEIT,
                         ["--source", f"xplane=127.0.0.1:{stand_in.port}"])
    finally:
        stand_in.stop()


def case_limits_from_xplane(panel_program, sim_program, stand_in_program, folder, wine, assets):
    """The aircraft's limits from X-Plane's datarefs, through engine-sim's
    link, on the panel: the torque readout of 85 % amber, engine 1's ITT of
    700 C red, engine 2's 520 C white."""
    own_ports()
    link = f"engine-panel-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    stand_in = StandIn(stand_in_program, folder, served=XPLANE_LIMITS)
    sim = panel = None
    try:
        sim = EngineSim(sim_program, folder, wine, link, ["--source", f"xplane=127.0.0.1:{stand_in.port}"])
        sim.wait_serving(60 if wine else 10)
        settings = e2e.settings_text(100, 80, 400, 800, "N").encode()
        panel, window = e2e.start_for_keys(panel_program, folder, wine, settings, assets)

        def shown():
            pixels = client_pixels(window)
            torque = readout_colours(window, pixels, -3.02, 4.98, 4)
            itt1 = readout_colours(window, pixels, -2.95, -3.85, 3)
            itt2 = readout_colours(window, pixels, 1.68, -3.85, 3)
            return torque[1] > 20 and itt1[0] > 20 and itt2[0] + itt2[1] == 0 and itt2[2] > 20

        wait_for("amber torque, red ITT 1 and white ITT 2 readouts", shown, 15)
        if os.environ.get("PANEL_E2E_LOOK"):
            subprocess.run(["import", "-window", window[0], os.environ["PANEL_E2E_LOOK"]], timeout=30)
        e2e.end_without_box(panel, window)
    finally:
        stop_all(sim, panel, stand_in)


def aircraft_named(icao, description):
    """X-Plane's two byte arrays naming the aircraft, a byte's code each, as
    engine-sim subscribes to them (8 and 64 of their bytes)."""
    named = {f"sim/aircraft/view/acf_ICAO[{i}]": ord(icao[i]) if i < len(icao) else 0 for i in range(8)}
    named.update({f"sim/aircraft/view/acf_descrip[{i}]": ord(description[i]) if i < len(description) else 0
                  for i in range(64)})
    return named


def compare_page(web, window, look):
    """The page from engine-sim's web port against the native panel's window."""
    with Chromium(*page.PANEL) as browser:
        page.page_ready(browser, web)
        png, shown = page.settled_page_pixels(browser)
        if look:
            with open(look.replace(".png", "-page-350.png"), "wb") as f:
                f.write(png)
        # The painted marks add hard coloured edges to the faces, on which
        # the two GLs' sampling differs a little more than on the plain
        # faces' (17 seen); a needle or a radial a degree off differs by 200.
        largest, count = difference(shown, client_pixels(window))
        expect(largest <= MARKED_TOLERANCE, "the page against the native panel under the 350's limits",
               f"every channel within {MARKED_TOLERANCE}", f"{count} channels off, by up to {largest}")


def case_limits_follow_the_aircraft(panel_program, sim_program, stand_in_program, folder, wine, assets, page_too=False):
    """Another aircraft loaded in X-Plane: its limits on the panel within 2 s,
    and the exceedance going on ended there with the old aircraft; each
    exceedance once in exceedances.csv with its duration; the page shows the
    native panel's picture under the new limits. X-Plane gives an ITT red of
    650 C; the King Air 350's profile in engine-sim's folder puts it at
    750 C. So engine 1's 700 C is red in the King Air 200 (no profile) and
    white in the 350, and its 800 C red in both."""
    own_ports()
    link = f"engine-panel-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    os.makedirs(os.path.join(folder, "aircraft"))
    with open(os.path.join(folder, "aircraft", "KA350.INI"), "w") as f:
        f.write("[AIRCRAFT]\nICAO=B350\n[ITT]\nRED=750\n")
    stand_in = StandIn(stand_in_program, folder, served=dict(XPLANE_LIMITS, **aircraft_named("BE20", "King Air 200")))
    sim = panel = None
    look = os.environ.get("PANEL_E2E_LOOK")
    try:
        sim = EngineSim(sim_program, folder, wine, link,
                        ["--source", f"xplane=127.0.0.1:{stand_in.port}"] + (["--web", "0"] if page_too else []),
                        cwd=folder)
        sim.wait_serving(60 if wine else 10)
        settings = e2e.settings_text(100, 80, 400, 800, "N").encode()
        panel, window = e2e.start_for_keys(panel_program, folder, wine, settings, assets)

        def itt1():
            red, amber, white = readout_colours(window, client_pixels(window), -2.95, -3.85, 3)
            return "red" if red > 20 else "amber" if amber > 20 else "white" if white > 20 else "none"

        wait_for("engine 1's ITT red under X-Plane's limits", lambda: itt1() == "red", 15)
        if look:
            subprocess.run(["import", "-window", window[0], look.replace(".png", "-200.png")], timeout=30)
        stand_in.set(aircraft_named("B350", "Beechcraft King Air 350"))
        took = timed_wait("engine 1's ITT white under the 350's profile", lambda: itt1() == "white", LIMIT)
        print(f"the King Air 350's limits shown {took:.2f} s after X-Plane loaded it")
        if look:
            subprocess.run(["import", "-window", window[0], look.replace(".png", "-350.png")], timeout=30)
        if page_too:
            compare_page(page.web_port(sim, 10), window, look)
        stand_in.set({INDICATORS + "ITT_deg_C[0]": 800})
        wait_for("engine 1's 800 C red under the 350's profile", lambda: itt1() == "red", 5)
        time.sleep(1.5)
        stand_in.set({INDICATORS + "ITT_deg_C[0]": 700})
        wait_for("engine 1's 700 C white again", lambda: itt1() == "white", 5)
        csv = os.path.join(folder, "exceedances.csv")

        def recorded():
            if not os.path.exists(csv):
                return []
            with open(csv, encoding="utf-8") as f:
                return f.read().splitlines()

        wait_for("the two exceedances recorded", lambda: len(recorded()) >= 3, 5)
        e2e.end_without_box(panel, window)
        sim.stop()
        lines = recorded()
        expect(len(lines) == 3, "the columns and each exceedance once", 3, lines)
        expect(lines[0] == "aircraft,engine,dial,start,duration_s,peak", "the columns", "aircraft,...", lines[0])
        old, new = (line.split(",") for line in lines[1:])
        expect(old[:3] == ['"King Air 200"', "1", "ITT"] and old[5] == "700.0",
               "the first ended with the old aircraft", '"King Air 200",1,ITT,...,700.0', old)
        expect(new[:3] == ['"Beechcraft King Air 350"', "1", "ITT"] and new[5] == "800.0",
               "the second under the new one's profile", '"Beechcraft King Air 350",1,ITT,...,800.0', new)
        expect(1.0 <= float(new[4]) <= 5.0, "its duration, the 1.5 s it lasted", "1.0 to 5.0", new[4])
    finally:
        stop_all(sim, panel, stand_in)


def case_limits_follow_the_aircraft_on_the_page(panel_program, sim_program, stand_in_program, folder, wine, assets):
    """case_limits_follow_the_aircraft with the page beside the panel: under
    the new aircraft's limits it shows the native panel's picture."""
    case_limits_follow_the_aircraft(panel_program, sim_program, stand_in_program, folder, wine, assets, page_too=True)


def case_announced_xplane(panel_program, sim_program, stand_in_program, folder, wine, assets):
    """Plain engine-sim --source xplane follows the X-Plane its beacon
    announces on a port that is not 49000, and says which once."""
    beacon_port = free_udp_port()
    own_ports(beacon_port)
    stand_in = StandIn(stand_in_program, folder, extra=["--beacon-to", f"127.0.0.1:{beacon_port}"])
    try:
        expect(stand_in.port != 49000, "the stand-in's port is not X-Plane's own", "not 49000", stand_in.port)
        output = shows_like_fixed(panel_program, sim_program, folder, wine, assets, XPLANE, ["--source", "xplane"])
    finally:
        stand_in.stop()
    said = [line for line in output.splitlines() if "found at" in line]
    expect(said == [f"engine-sim: X-Plane 12.1.0 found at 127.0.0.1:{stand_in.port} (master, name STANDIN)"],
           "engine-sim says once which X-Plane it follows", "one line", said)


def case_multicast_beacon(panel_program, sim_program, stand_in_program, folder, wine, assets):
    """The beacon as X-Plane sends it, by multicast to 239.255.1.1 port
    49707, inside a network namespace of the test's own (loopback only, up,
    multicast on, a route for 239.0.0.0/8 on it): plain engine-sim --source
    xplane, with no test ports given, joins the group, follows the X-Plane
    announced and takes its answers. Under Wine the Windows build, with a
    wineserver of the namespace's own: the one outside is ended first (no
    other case runs beside this one)."""
    if os.geteuid() == 0:
        unshare = ["unshare", "-n"]
    else:
        unshare = ["unshare", "-r", "-n"]
    setup = "ip link set lo up && ip link set lo multicast on && ip route add 239.0.0.0/8 dev lo"
    probe = subprocess.run(unshare + ["sh", "-c", setup], capture_output=True, timeout=30)
    if probe.returncode != 0:
        print(f"FAILED: cannot run here: no network namespace with multicast on its loopback: "
              f"{probe.stderr.decode(errors='replace').strip()}")
        sys.exit(1)
    if wine:
        os.environ.setdefault("WINEPREFIX", "/tmp/engine-panel-wineprefix")
        subprocess.run(["wineserver", "-k"], capture_output=True, timeout=60)
        subprocess.run(["wineserver", "-w"], capture_output=True, timeout=60)
    inner = subprocess.run(unshare + ["sh", "-c", f'{setup} && exec "$0" "$@"', sys.executable,
                                      os.path.abspath(__file__), "--in-namespace", sim_program, stand_in_program,
                                      folder, "wine" if wine else "native"], timeout=120)
    expect(inner.returncode == 0, "the case inside the namespace passes", 0, inner.returncode)


def in_namespace(sim_program, stand_in_program, folder, host):
    """case_multicast_beacon's part inside the namespace."""
    wine = host == "wine"
    missing = multicast_missing("239.255.1.1")
    if missing is not None:
        print(f"FAILED: cannot run here: a datagram to 239.255.1.1 does not come back on this namespace's "
              f"loopback ({missing})")
        sys.exit(1)
    for name in ("ENGINE_SIM_XPLANE_PORT", "ENGINE_SIM_XPLANE_BEACON_PORT"):
        os.environ.pop(name, None)
    stand_in = StandIn(stand_in_program, folder, extra=["--beacon-to", "239.255.1.1:49707"])
    sim = None
    try:
        link = f"engine-panel-xplane-e2e-{os.getpid()}-{time.monotonic_ns()}"
        sim = EngineSim(sim_program, folder, wine, link, ["--source", "xplane"])
        try:
            wait_for("engine-sim follows the X-Plane announced by multicast",
                     lambda: f"found at 127.0.0.1:{stand_in.port}" in sim.output(), 60 if wine else 10)
            wait_for("answers taken", lambda: sim.last_count("exchanges") > 0, 5)
        except Failure as failure:
            raise Failure(f"{failure}; engine-sim said:\n{sim.output()}") from None
        expect("cannot listen" not in sim.output(), "engine-sim listens for the beacon", None, sim.output())
    finally:
        if sim is not None:
            sim.stop()
        stand_in.stop()
        if wine:
            subprocess.run(["wineserver", "-k"], capture_output=True, timeout=60)
    print("multicast beacon followed inside the namespace")


# multicast_beacon runs in a network namespace of its own: it fails where
# none can be made, as every case that cannot run here does.
CASES = {
    "follows_xplane": case_follows_xplane,
    "network_through_xplane": only_on("native")(case_network_through_xplane),
    "itt_in_fahrenheit": only_on("native")(case_itt_in_fahrenheit),
    "limits_from_xplane": case_limits_from_xplane,
    "limits_follow_the_aircraft": case_limits_follow_the_aircraft,
    "announced_xplane": case_announced_xplane,
    "multicast_beacon": case_multicast_beacon,
}
# For builds with the page.
PAGE_CASES = {"limits_follow_the_aircraft_on_the_page": case_limits_follow_the_aircraft_on_the_page}
# The stand-in is the native build's, for the Windows build too.
ARGUMENTS = ("--assets", "{assets}", "--engine-sim", "{engine_sim}", "--stand-in", "{stand_in}", "{panel}")
TABLES = (Table("cases", CASES, ARGUMENTS, "xplane."), Table("page", PAGE_CASES, ARGUMENTS, "xplane."))


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "--in-namespace":
        try:
            in_namespace(*sys.argv[2:])
            return 0
        except Failure as failure:
            print(f"inside the namespace: FAILED: {failure}")
            return 1
    if listed(TABLES, sys.argv):
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--stand-in", required=True)
    known, rest = parser.parse_known_args()
    stand_in = os.path.abspath(known.stand_in)
    cases = {name: (lambda case: lambda panel, sim, folder, wine, assets, shots:
                    case(panel, sim, stand_in, folder, wine, assets))(case)
             for name, case in {**CASES, **PAGE_CASES}.items()}
    sys.argv = [sys.argv[0]] + rest
    return run_cases((Table("cases", cases, ()),), "xplane-e2e-")


if __name__ == "__main__":
    sys.exit(main())
