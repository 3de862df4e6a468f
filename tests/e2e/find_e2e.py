#!/usr/bin/env python3
"""End-to-end tests of the panel finding engine-sim by its announcement
(ZANTOSERVER=* or *NAME, ZANTOPORT=* or a number), natively or as the
Windows build under Wine, on the X display named by DISPLAY. Every case runs
in a network namespace of its own with multicast on its loopback, so the
multicast never leaves this machine; the announcements come from the
harness's announcer, our datagram sent as engine-sim sends it.

    find_e2e.py [--wine] --assets FOLDER --engine-sim PROGRAM [--shots FOLDER] PANEL CASE
"""

import os
import sys
import time

import harness as e2e
from harness import (FIXED, LAN_TITLE, PANEL_WITH_ENGINE_SIM, Table, client_pixels, expect, focused_lan_panel,
                     run_cases, start_engine_sim, start_lan_panel, wait_for)
from harness.announcements import Announcer, datagram, inside_namespace, multicast_missing, rerun_in_namespace

NO_ENGINE_SIM = "No engine-sim announced itself on this network within 5 s."
OTHER_FIXED = "Torque1=0.25,Torque2=0.75,PropRPM1=0.4,PropRPM2=0.9,ITT1=1200,ITT2=2200,NH1=70,NL1=60,NH2=90,NL2=85"


def searching_settings(server, port):
    return f"[LAN]\r\nUSELAN=Y\r\nZANTOSERVER={server}\r\nZANTOPORT={port}\r\n".encode() + \
        e2e.settings_text(100, 80, 400, 400, "N").encode()


def start_searching_panel(program, folder, wine, assets, server, port):
    e2e.prepare_with_pictures(folder, searching_settings(server, port), assets)
    panel = e2e.Panel(program, folder, wine, keys=True)
    return panel, wait_for("the network-mode panel window with the focus", focused_lan_panel, panel.start_limit)


def typed_picture(panel_program, folder, wine, assets, port):
    """The panel's picture with engine-sim's address typed, for comparison."""
    typed = os.path.join(folder, "typed")
    os.mkdir(typed)
    panel, window = start_lan_panel(panel_program, typed, wine, port, assets)
    try:
        time.sleep(0.5)
        picture = wait_for("a steady picture", lambda: e2e.steady_pixels(window, None), 10)
        e2e.end_with_escape(panel, window)
        return picture
    finally:
        panel.stop()


# --- cases -------------------------------------------------------------------

def case_finds_announced(panel_program, sim_program, folder, wine, assets, shots):
    """ZANTOSERVER=*, ZANTOPORT=*: the panel takes the address the
    announcement came from and its data-server port, and shows engine-sim's
    values as with the address typed. Found once: with the announcer gone,
    F12's two re-creations connect again at once, without listening again."""
    sim, port, _ = start_engine_sim(sim_program, folder, wine, ["--fixed", FIXED])
    announcer = Announcer(datagram(port, 0, "SIMPC"))
    try:
        typed = typed_picture(panel_program, folder, wine, assets, port)
        panel, window = start_searching_panel(panel_program, folder, wine, assets, "*", "*")
        try:
            wait_for("engine-sim's values, as with its address typed", lambda: client_pixels(window) == typed, 10)
            announcer.stop()
            requests = sim.last_count("requests")
            start = time.monotonic()
            for _ in range(2):
                e2e.xdotool("key", "--window", window[0], "F12")
                time.sleep(0.3)
                window = wait_for("the window rebuilt and connected", focused_lan_panel, 30 if wine else 10)
            rebuilt = time.monotonic() - start
            expect(rebuilt < (20 if wine else 4), "seconds for two re-creations (no second search)", "< 4", rebuilt)
            wait_for("requests after the re-creations", lambda: sim.last_count("requests") > requests, 5)
            e2e.end_without_box(panel, window)
        finally:
            panel.stop()
    finally:
        announcer.stop()
        sim.stop()


def case_picks_named(panel_program, sim_program, folder, wine, assets, shots):
    """Two engine-sims announced as ALPHA and BRAVO: ZANTOSERVER=*bravo
    (another letter case) connects to BRAVO's, at its announced port; ALPHA's
    gets no request."""
    alpha, alpha_port, _ = start_engine_sim(sim_program, folder, wine, ["--fixed", FIXED])
    bravo, bravo_port, _ = start_engine_sim(sim_program, folder, wine, ["--fixed", OTHER_FIXED])
    announcer = Announcer(datagram(alpha_port, 0, "ALPHA"), datagram(bravo_port, 0, "BRAVO"))
    try:
        panel, window = start_searching_panel(panel_program, folder, wine, assets, "*bravo", "*")
        try:
            wait_for("requests at BRAVO's engine-sim", lambda: bravo.last_count("requests") >= 10, 10)
            expect(alpha.last_count("requests") == 0, "requests at ALPHA's engine-sim", 0,
                   alpha.last_count("requests"))
            e2e.end_without_box(panel, window)
        finally:
            panel.stop()
    finally:
        announcer.stop()
        alpha.stop()
        bravo.stop()


def case_typed_port(panel_program, sim_program, folder, wine, assets, shots):
    """ZANTOSERVER=*, ZANTOPORT a number: an announcement without a data
    server (a web page only) is enough, and the panel connects to the port
    typed at the address it came from."""
    sim, port, _ = start_engine_sim(sim_program, folder, wine, ["--fixed", FIXED])
    announcer = Announcer(datagram(0, 8080, "TABLETS"))
    try:
        panel, window = start_searching_panel(panel_program, folder, wine, assets, "*", str(port))
        try:
            wait_for("requests at engine-sim", lambda: sim.last_count("requests") >= 10, 10)
            e2e.end_without_box(panel, window)
        finally:
            panel.stop()
    finally:
        announcer.stop()
        sim.stop()


def case_none_announced(panel_program, sim_program, folder, wine, assets, shots):
    """Nothing but foreign datagrams and an engine-sim without a data server
    on the announcement port: ZANTOSERVER=*, ZANTOPORT=* ends as a failed
    connection ends, its box saying what was awaited, within 6 s of the start
    (plus Wine's start-up), exit code 0 and no window left."""
    announcer = Announcer(b"BECN\x00\x01\x02" + bytes(20), b"EPAN\x02" + bytes(8), datagram(0, 8080, "TABLETS"))
    try:
        e2e.prepare_with_pictures(folder, searching_settings("*", "*"), assets)
        start = time.monotonic()
        panel = e2e.Panel(panel_program, folder, wine)
        try:
            e2e.wait_for("the box", lambda: e2e.shown_window("Error"), panel.start_limit)
            shown = time.monotonic() - start
            e2e.close_box(panel, "Error")
            code = panel.wait_exit(30)
            expect(code == 0, "exit code after the failed first creation", 0, code)
            texts = panel.box_texts()
            # Wine's trace of a box cuts a long text short: its end only natively.
            wanted = ["initialization failed.", NO_ENGINE_SIM, "--listen"] + ([] if wine else ["UDP port 28777 in."])
            expect(any(all(w in t for w in wanted) for t in texts), "the box's text", wanted, texts)
            if not wine:
                expect(5 <= shown < 6, "seconds from the start to the box", "5 to 6", shown)
            expect(e2e.window_named(LAN_TITLE) is None, "no panel window left")
            print(f"the box came {shown:.2f} s after the start")
        finally:
            panel.stop()
    finally:
        announcer.stop()


CASES = {
    "finds_announced": case_finds_announced,
    "picks_named": case_picks_named,
    "typed_port": case_typed_port,
    "none_announced": case_none_announced,
}
TABLES = (Table("cases", CASES, PANEL_WITH_ENGINE_SIM, "find."),)


def main():
    if e2e.listed(TABLES, sys.argv):
        return 0
    if not inside_namespace():
        try:
            return rerun_in_namespace("--wine" in sys.argv)
        except e2e.CannotRun as reason:
            print(f"FAILED: cannot run here: {reason}")
            return 1
    missing = multicast_missing()
    if missing is not None:
        print(f"FAILED: cannot run here: a datagram to the announcement group does not come back on this "
              f"namespace's loopback ({missing})")
        return 1
    return run_cases(TABLES, "find-e2e-")


if __name__ == "__main__":
    sys.exit(main())
