#!/usr/bin/env python3
"""End-to-end tests of the panel in network mode, natively or as the Windows
build under Wine, on the X display named by DISPLAY: against engine-sim's
data server, and against a data server of the test's own where the bytes
or the order of connections matter. Everything on 127.0.0.1, on ports the
system picks.

    network_e2e.py [--wine] --assets FOLDER --engine-sim PROGRAM [--shots FOLDER] PANEL CASE
"""

import os
import select
import shutil
import socket
import subprocess
import sys
import threading
import time

import harness as e2e
from harness import (FIXED, LAN_TITLE, PANEL_WITH_ENGINE_SIM, EngineSim, Table, client_pixels, expect,
                     focused_lan_panel, network_settings, only_on, run_cases, start_engine_sim, start_lan_panel,
                     steady_pixels, wait_for)

NOT_CONNECTED_TITLE = "KELPA Engine Panel v1.0 - Freeware         [NOT CONNECTED]"
# FIXED as each request's reply, by offset.
OFFSETS = {"Torque1": 8232, "Torque2": 8488, "PropRPM1": 9224, "PropRPM2": 9480, "ITT1": 8248, "ITT2": 8504,
           "NH1": 8208, "NL1": 8216, "NH2": 8464, "NL2": 8472}
FIXED_BY_OFFSET = {OFFSETS[name]: value for name, value in (item.split("=") for item in FIXED.split(","))}


class DataServer:
    """A data server on its own thread: answers each request with
    reply(offset) and notes, for every connection it accepts, how many
    earlier ones were still open then. With accept_limit it stops listening
    once it has accepted that many (later connections are refused) and goes
    on serving those."""

    def __init__(self, reply, accept_limit=None):
        self.reply = reply
        self.accept_limit = accept_limit
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.listening = True
        self.port = self.listener.getsockname()[1]
        self.still_open_at_accept = []
        self.requests = 0
        self.stopping = False
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        connections = {}
        while not self.stopping:
            listening = [self.listener] if self.listening else []
            readable, _, _ = select.select([*listening, *connections], [], [], 0.1)
            for s in readable:
                if s is self.listener:
                    client, _ = self.listener.accept()
                    self.still_open_at_accept.append(sum(not self.closed(c) for c in connections))
                    connections[client] = b""
                    if len(self.still_open_at_accept) == self.accept_limit:
                        self.listening = False
                        self.listener.close()
                    continue
                data = s.recv(4096)
                if not data:
                    del connections[s]
                    s.close()
                    continue
                pending = connections[s] + data
                while b"\0" in pending:
                    request, pending = pending.split(b"\0", 1)
                    self.requests += 1
                    s.sendall(self.reply(int(request.split(b",")[0])))
                connections[s] = pending
        for s in connections:
            s.close()

    @staticmethod
    def closed(connection):
        try:
            return connection.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT) == b""
        except BlockingIOError:
            return False

    def stop(self):
        self.stopping = True
        self.thread.join(timeout=5)
        self.listener.close()


# --- cases -------------------------------------------------------------------

def case_shows_served_values(panel_program, sim_program, folder, wine, assets, shots):
    """The panel in network mode against engine-sim shows exactly what it
    shows over the simulator link for the same values; a screenshot."""
    sim, port, link = start_engine_sim(sim_program, folder, wine, ["--fixed", FIXED])
    try:
        os.environ["ENGINE_PANEL_LINK"] = link
        link_folder = os.path.join(folder, "link")
        os.mkdir(link_folder)
        e2e.prepare_with_pictures(link_folder, e2e.settings_text(100, 80, 400, 400, "N").encode(), assets)
        link_panel = e2e.Panel(panel_program, link_folder, wine, keys=True)
        window = wait_for("the link-mode panel", e2e.focused_panel, link_panel.start_limit)
        time.sleep(0.5)
        over_link = client_pixels(window)
        e2e.end_with_escape(link_panel, window)
        link_panel.stop()

        panel, window = start_lan_panel(panel_program, folder, wine, port, assets)
        try:
            wait_for("the served values in network mode", lambda: client_pixels(window) == over_link, 10)
            if shots:
                os.makedirs(shots, exist_ok=True)
                name = "network-wine.png" if wine else "network-linux.png"
                subprocess.run(["import", "-window", "root", "-crop", "400x400+100+80", os.path.join(shots, name)],
                               capture_output=True, timeout=30)
            e2e.end_without_box(panel, window)
        finally:
            panel.stop()
    finally:
        code = sim.stop()
    last_lines = sim.output().strip().splitlines()[-3:]
    expect(any(line.startswith("requests: ") and int(line.split(": ")[1]) >= 10 for line in last_lines) or wine,
           "engine-sim counted the panel's requests", "requests: N (N >= 10)", last_lines)
    expect(code == 0 or wine, "engine-sim ends with 0", 0, code)


def case_recreation_reconnects(panel_program, sim_program, folder, wine, assets, shots):
    """F11, then two Right steps: each re-creation closes the connection and
    opens a new one, the old one closed before the new one is accepted."""
    server = DataServer(lambda offset: FIXED_BY_OFFSET.get(offset, "0").encode() + b"\0")
    panel, window = start_lan_panel(panel_program, folder, wine, server.port, assets)
    try:
        wait_for("requests from the first window", lambda: server.requests >= 10, 10)
        e2e.xdotool("key", "F11")
        for step in (1, 2):
            e2e.xdotool("key", "Right")
            window = wait_for(f"the window rebuilt at {100 + step}, 80 with the focus",
                              lambda: focused_lan_panel((100 + step, 80, 400, 400)), 30 if wine else 10)
            wait_for(f"connection {step + 1}", lambda: len(server.still_open_at_accept) == step + 1, 10)
        before = server.requests
        wait_for("requests from the last window", lambda: server.requests >= before + 10, 10)
        expect(server.still_open_at_accept == [0, 0, 0], "connections still open when the next one came",
               [0, 0, 0], server.still_open_at_accept)
        e2e.end_with_escape(panel, window)
    finally:
        panel.stop()
        server.stop()


def case_not_connected(panel_program, sim_program, folder, wine, assets, shots):
    """No server at start-up: "initialization failed.", no panel left, exit code 0."""
    refusing = socket.socket()
    refusing.bind(("127.0.0.1", 0))
    try:
        e2e.prepare_with_pictures(folder, network_settings(refusing.getsockname()[1]), assets)
        panel = e2e.Panel(panel_program, folder, wine)
        try:
            e2e.close_box(panel, "Error")
            code = panel.wait_exit(30)
            expect(code == 0, "exit code after the failed first creation", 0, code)
            expect(any("initialization failed." in t for t in panel.box_texts()), "the box's text",
                   "initialization failed.", panel.box_texts())
            expect(e2e.window_named(LAN_TITLE) is None and e2e.window_named(e2e.ERROR_CAPTION) is None,
                   "no panel window and no error report")
        finally:
            panel.stop()
    finally:
        refusing.close()


def case_recreation_not_connected(panel_program, sim_program, folder, wine, assets, shots):
    """A server that takes the first window's connection and then refuses
    any other: F12's re-creation finds no server, "initialization failed."
    shows once, and the program ends with exit code 0, no window left."""
    server = DataServer(lambda offset: FIXED_BY_OFFSET.get(offset, "0").encode() + b"\0", accept_limit=1)
    panel, window = start_lan_panel(panel_program, folder, wine, server.port, assets)
    try:
        wait_for("requests from the first window", lambda: server.requests >= 10, 10)
        expect(not server.listening, "the server listens no more after the first connection")
        with e2e.key_given(window[0], "F12"):
            e2e.close_box(panel, "Error")
        code = e2e.exit_code_after_last_box(panel, 15)
        expect(code == 0, "exit code after the failed re-creation", 0, code)
        texts = panel.box_texts()
        shown = sum(t.count("initialization failed.") for t in texts)
        expect(shown == 1, '"initialization failed." boxes', 1, shown)
        expect(not any("Exception " in t for t in texts), "no error report", [], texts)
        left = [name for name in (LAN_TITLE, NOT_CONNECTED_TITLE, e2e.ERROR_CAPTION) if e2e.window_named(name)]
        expect(not left, "windows left", [], left)
    finally:
        panel.stop()
        server.stop()


def bad_reply_report(panel_program, folder, wine, assets):
    """A reply with an extra character ends the program in the error report,
    with the window up until then; returns the program's output."""
    server = DataServer(lambda offset: b"85.3x\0")
    e2e.prepare_with_pictures(folder, network_settings(server.port), assets)
    panel = e2e.Panel(panel_program, folder, wine)
    try:
        e2e.expect_error_report(panel, "EConvertError", "'85.3x' is not a valid floating point value.")
        return panel.output()
    finally:
        panel.stop()
        server.stop()


def case_bad_reply(panel_program, sim_program, folder, wine, assets, shots):
    """A reply with an extra character ends the program in the error report."""
    bad_reply_report(panel_program, folder, wine, assets)


def case_report_releases_in_order(panel_program, sim_program, folder, wine, assets, shots):
    """The probed program (natively) in bad_reply's error report: at exit the
    window's icon is released before the window layer is torn down (SDL's
    video shut down last)."""
    output = bad_reply_report(panel_program, folder, wine, assets)
    events = [line[len("probe: "):] for line in output.splitlines() if line.startswith("probe: ")]
    expect(events[-1:] == ["SDL video shut down"] and "icon released" in events,
           "the probe's events: icons released, then SDL video shut down last",
           ["icon released", "...", "SDL video shut down"], events)


def case_server_closes(panel_program, sim_program, folder, wine, assets, shots):
    """engine-sim closing the connection while the panel runs ends the program
    in the error report."""
    sim, port, _ = start_engine_sim(sim_program, folder, wine, ["--fixed", FIXED, "--close-after", "25"])
    try:
        e2e.prepare_with_pictures(folder, network_settings(port), assets)
        panel = e2e.Panel(panel_program, folder, wine)
        try:
            e2e.expect_error_report(panel, "ENxSocketError", "No connection established.")
        finally:
            panel.stop()
    finally:
        sim.stop()


def case_chain_through_link(panel_program, sim_program, folder, wine, assets, shots):
    """The data server of a simulator PC: engine-sim serving the link stands
    in for the simulator, engine-sim --source link --tcp 0 serves what it
    reads, and the panel in network mode shows it. Stopping the simulator
    gives zeros, starting it again brings the values back; the panel and the
    data server run on throughout."""
    server, port, link = start_engine_sim(sim_program, folder, wine, ["--source", "link"])
    # Its own file name, so that stopping it under Wine leaves the data server alone.
    simulator_program = shutil.copy(sim_program, os.path.join(folder, "engine-sim-simulator" + (".exe" if wine else "")))
    simulators = []
    try:
        panel, window = start_lan_panel(panel_program, folder, wine, port, assets)
        try:
            time.sleep(0.5)
            zeros = client_pixels(window)
            simulators.append(EngineSim(simulator_program, folder, wine, link, ["--fixed", FIXED]))
            # A frame asks for its ten values one by one, so the frame in which the
            # simulator appears may show some of them: wait for a steady picture.
            values = wait_for("the simulator's values through the data server, steady",
                              lambda: steady_pixels(window, zeros), 30)
            expect(simulators[-1].stop() == 0, "the simulator stand-in ends with 0")
            wait_for("zeros once the simulator has stopped", lambda: client_pixels(window) == zeros, 5)
            simulators.append(EngineSim(simulator_program, folder, wine, link, ["--fixed", FIXED]))
            wait_for("the values back once the simulator runs again", lambda: client_pixels(window) == values, 30)
            expect(panel.process.poll() is None, "the panel still runs", None, panel.process.returncode)
            expect(server.process.poll() is None, "the data server still runs", None, server.process.returncode)
            e2e.end_with_escape(panel, window)
        finally:
            panel.stop()
    finally:
        for simulator in simulators:
            simulator.stop()
        code = server.stop()
    expect(code == 0, "the data server ends with 0", 0, code)


CASES = {
    "shows_served_values": case_shows_served_values,
    "recreation_reconnects": case_recreation_reconnects,
    "not_connected": case_not_connected,
    "recreation_not_connected": case_recreation_not_connected,
    "bad_reply": case_bad_reply,
    "server_closes": case_server_closes,
    "chain_through_link": case_chain_through_link,
}
# An error report while the window is up, from the probed program (natively
# only): the window's icon must be released before the window layer is torn
# down.
PROBED_CASES = {
    "report_releases_in_order": only_on("native")(case_report_releases_in_order),
}
TABLES = (
    Table("cases", CASES, PANEL_WITH_ENGINE_SIM, "network."),
    Table("probed", PROBED_CASES, ("--assets", "{assets}", "--engine-sim", "{engine_sim}", "{probed}"), "network."),
)


if __name__ == "__main__":
    sys.exit(run_cases(TABLES, "network-e2e-"))
