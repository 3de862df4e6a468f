#!/usr/bin/env python3
"""End-to-end test of engine-sim --source flightgear, natively or as the
Windows build under Wine, on the X display named by DISPLAY: a recording of
FlightGear's real output (flightgear-recording.txt, made by
scripts/flightgear-demo) is replayed over UDP on 127.0.0.1 to engine-sim,
and the panel follows engine-sim over the simulator link.

    flightgear_e2e.py [--wine] --assets FOLDER --engine-sim PROGRAM [--shots FOLDER] PANEL CASE
"""

import os
import re
import socket
import subprocess
import threading
import time

import harness as e2e
from harness import PANEL_WITH_ENGINE_SIM, EngineSim, Table, client_pixels, expect, run_cases, run_options, wait_for

RECORDING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "flightgear-recording.txt")
# engine-sim's defaults, the figures of our test aircraft.
MAX_PROP_RPM = 1200.0
RATED_TORQUE = 12000.0


def load_recording():
    """(seconds, datagram) pairs of the recording, in order."""
    pairs = []
    with open(RECORDING) as f:
        for line in f:
            if line.startswith("#"):
                continue
            at, datagram = line.split("\t", 1)
            pairs.append((float(at), datagram))
    return pairs


def implied(datagram):
    """The --fixed values a line implies, worked out here on their own:
    NH = n1, ITT = degrees F + 459.67, PropRPM = rpm / max, Torque = |torque|
    / rated, NL = 100 x PropRPM."""
    numbers = [float(f) for f in datagram.strip().split(",")]
    expect(len(numbers) == 8, "eight numbers in a recorded line", 8, len(numbers))
    values = {}
    for engine in (0, 1):
        n1, itt, rpm, torque = numbers[4 * engine:4 * engine + 4]
        e = str(engine + 1)
        prop = rpm / MAX_PROP_RPM
        values.update({"Torque" + e: abs(torque) / RATED_TORQUE, "PropRPM" + e: prop, "ITT" + e: itt + 459.67,
                       "NH" + e: n1, "NL" + e: 100 * prop})
    return ",".join(f"{name}={value!r}" for name, value in values.items())


class Replay:
    """Sends the recording's datagrams to a UDP port of 127.0.0.1 at their
    recorded pace, from one moment to another; or one datagram again and
    again, as FlightGear does while nothing changes."""

    def __init__(self, port, recording):
        self.target = ("127.0.0.1", port)
        self.recording = recording
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.holding = None

    def play(self, start, stop):
        begun = time.monotonic()
        for at, datagram in self.recording:
            if at < start or at > stop:
                continue
            delay = (at - start) - (time.monotonic() - begun)
            if delay > 0:
                time.sleep(delay)
            self.sock.sendto(datagram.encode(), self.target)

    def hold(self, datagram):
        self.release()
        stop = threading.Event()

        def repeat():
            while not stop.wait(1 / 30):
                self.sock.sendto(datagram.encode(), self.target)
        self.sock.sendto(datagram.encode(), self.target)
        thread = threading.Thread(target=repeat, daemon=True)
        thread.start()
        self.holding = (stop, thread)

    def release(self):
        if self.holding:
            self.holding[0].set()
            self.holding[1].join(5)
            self.holding = None

    def close(self):
        self.release()
        self.sock.close()


def chosen_moment(recording):
    """The first moment both engines give full power (n1 at least 100 %), and
    the datagram sent then."""
    for at, datagram in recording:
        numbers = [float(f) for f in datagram.strip().split(",")]
        if numbers[0] >= 100 and numbers[4] >= 100:
            return at, datagram
    raise e2e.Failure("the recording never reaches full power on both engines")


def start_flightgear_sim(sim_program, folder, wine, link, args):
    sim = EngineSim(sim_program, folder, wine, link, ["--source", "flightgear=127.0.0.1:0", *args])
    sim.wait_serving(60 if wine else 10)
    port = re.search(r"^flightgear port: (\d+)", sim.output(), re.M)
    expect(port is not None, "engine-sim prints its UDP port first", "flightgear port: N", sim.output()[:200])
    return sim, int(port.group(1))


def case_replays_recording(panel_program, sim_program, folder, wine, assets, shots):
    """Zeros before FlightGear; the recording's values at full power, the
    same picture as engine-sim --fixed with the values the line implies;
    zeros within 2 s of the replay stopping; the values again at once when
    it goes on."""
    recording = load_recording()
    expect(recording[-1][0] - recording[0][0] >= 30, "a recording of half a minute or more", ">= 30 s",
           recording[-1][0] - recording[0][0])
    at, datagram = chosen_moment(recording)
    link = f"engine-panel-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    settings = e2e.settings_text(100, 80, 400, 400, "N").encode()

    sim, port = start_flightgear_sim(sim_program, folder, wine, link, [])
    replay = Replay(port, recording)
    panel = None
    try:
        panel, window = e2e.start_for_keys(panel_program, folder, wine, settings, assets)
        time.sleep(0.5)
        zeros = client_pixels(window)

        replay.play(at - 3, at)
        replay.hold(datagram)
        time.sleep(0.5)
        full_power = client_pixels(window)
        expect(full_power != zeros, "FlightGear's values on the panel")
        if shots:
            os.makedirs(shots, exist_ok=True)
            name = "flightgear-wine.png" if wine else "flightgear-linux.png"
            subprocess.run(["import", "-window", "root", "-crop", "400x400+100+80", os.path.join(shots, name)],
                           check=True, timeout=30)

        replay.release()
        stopped = time.monotonic()
        wait_for("zeros once the replay has stopped", lambda: client_pixels(window) == zeros, 2)
        print(f"zeros {time.monotonic() - stopped:.2f} s after the last line")

        resumed = time.monotonic()
        replay.hold(datagram)
        wait_for("the values again as soon as lines come", lambda: client_pixels(window) == full_power, 1)
        print(f"values back {time.monotonic() - resumed:.2f} s after the first line")
        replay.release()
        replay.play(at, at + 2)
        replay.hold(recording[-1][1])
        wait_for("the recording's last moment", lambda: client_pixels(window) != full_power, 2)
        replay.release()
        e2e.end_without_box(panel, window)
        panel = None
    finally:
        replay.close()
        if panel:
            panel.stop()
        code = sim.stop()
    expect(code == 0, "exit code of engine-sim when stopped", 0, code)

    fixed = EngineSim(sim_program, folder, wine, link, ["--fixed", implied(datagram)])
    try:
        fixed.wait_serving(60 if wine else 10)
        panel, window = e2e.start_for_keys(panel_program, folder, wine, settings, assets)
        try:
            time.sleep(0.5)
            expect(client_pixels(window) == full_power,
                   "the same picture as engine-sim --fixed " + implied(datagram))
            e2e.end_with_escape(panel, window)
        finally:
            panel.stop()
    finally:
        fixed.stop()


def case_flightgear_cli(panel_program, sim_program, folder, wine, assets, shots):
    """The options of the FlightGear source: bad ones end with 2, the
    aircraft's figures are printed at start, and a port in use is refused."""
    command = ["wine", sim_program] if wine else [sim_program]
    env = dict(os.environ, ENGINE_PANEL_LINK=f"engine-panel-e2e-{os.getpid()}-{time.monotonic_ns()}",
               WINEDEBUG="-all")
    bads = (["--source", "flightgear=70000"], ["--source", "flightgear=1.2.3:5500"],
            ["--source", "flightgear:5500"], ["--max-prop-rpm", "0", "--source", "flightgear"],
            ["--rated-torque", "-5", "--source", "flightgear"], ["--max-prop-rpm", "1200"],
            ["--source", "flightgear", "--fixed", "NH1=5"])
    for bad, (code, _, err) in zip(bads, run_options(command, bads, env, wine)):
        expect(code == 2, f"exit code for {bad}", 2, f"{code}, standard error: {err!r}")
        expect("engine-sim:" in err, f"message for {bad}", "engine-sim: ...", err)

    link = env["ENGINE_PANEL_LINK"]
    sim, port = start_flightgear_sim(sim_program, folder, wine, link, ["--max-prop-rpm", "1700.5",
                                                                       "--rated-torque", "9000"])
    try:
        out = sim.output()
        expect("1700.5" in out and "9000" in out, "the aircraft's figures printed at start",
               "... 1700.5 ... 9000 ...", out[:300])
        other = subprocess.run(command + ["--source", f"flightgear={port}"], capture_output=True, text=True,
                               timeout=60, env=dict(env, ENGINE_PANEL_LINK=link + "-b"))
        expect(other.returncode != 0, "a second engine-sim on the same UDP port fails", "not 0", other.returncode)
        expect(str(port) in other.stderr, "it names the port", str(port), other.stderr)
    finally:
        code = sim.stop()
    expect(code == 0, "exit code of engine-sim when stopped", 0, code)


CASES = {
    "replays_recording": case_replays_recording,
    "flightgear_cli": case_flightgear_cli,
}

TABLES = (Table("cases", CASES, PANEL_WITH_ENGINE_SIM, "flightgear."),)

if __name__ == "__main__":
    import sys
    sys.exit(run_cases(TABLES, "flightgear-e2e-"))
