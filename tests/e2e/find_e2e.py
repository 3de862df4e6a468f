#!/usr/bin/env python3
"""End-to-end tests of the panel finding engine-sim by its announcement
(ZANTOSERVER=* or *NAME, ZANTOPORT=* or a number), natively or as the
Windows build under Wine, on the X display named by DISPLAY. Every case runs
in a network namespace of its own with multicast on its loopback, so the
multicast never leaves this machine. engine-sim announces itself (serving
with --listen 0.0.0.0, named by --name); the harness's announcer sends what
engine-sim would not: an announcement that stops, and foreign datagrams.

    find_e2e.py [--wine] --assets FOLDER --engine-sim PROGRAM [--shots FOLDER] PANEL CASE
"""

import os
import socket
import subprocess
import sys
import time

import harness as e2e
from harness import (FIXED, LAN_TITLE, PANEL_WITH_ENGINE_SIM, Announcer, EngineSim, Table, announcement, client_pixels,
                     expect, focused_lan_panel, run_cases, start_engine_sim, start_lan_panel, wait_for)

NO_ENGINE_SIM = "No engine-sim announced itself on this network within 5 s."
CANNOT_LISTEN_START = "No announcement of engine-sim can be heard on this PC: "
# An address on the namespace's loopback where nothing serves.
FORGER = "192.0.2.99"


def run_ip(command):
    done = subprocess.run(["ip"] + command.split(), capture_output=True, text=True, timeout=30)
    if done.returncode != 0:
        raise e2e.CannotRun(f"ip {command}: {done.stderr.strip()}")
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

def case_found_once(panel_program, sim_program, folder, wine, assets, shots):
    """What the first search found is kept for the run: an engine-sim on
    loopback, announced by the harness, is connected to; with the
    announcement gone, F12's two re-creations connect there again at once,
    without listening again (a second search would hear nothing)."""
    sim, port, _ = start_engine_sim(sim_program, folder, wine, ["--fixed", FIXED])
    announcer = Announcer(announcement(port, 0, "SIMPC"))
    try:
        panel, window = start_searching_panel(panel_program, folder, wine, assets, "*", "*")
        try:
            wait_for("requests at engine-sim", lambda: sim.last_count("requests") >= 10, 10)
            announcer.stop()
            requests = sim.last_count("requests")
            start = time.monotonic()
            for _ in range(2):
                e2e.xdotool("key", "--window", window[0], "F12")
                time.sleep(0.3)
                window = wait_for("the window rebuilt and connected", focused_lan_panel, 30 if wine else 10)
            rebuilt = time.monotonic() - start
            expect(rebuilt < (20 if wine else 4), "seconds for two re-creations (no second search)", "< 4", rebuilt)
            wait_for("requests after the re-creations", lambda: sim.last_count("requests") > requests + 10, 5)
            # Asked again: the window found after an F12 may be the one that re-creation was destroying.
            window = wait_for("the rebuilt window with the focus", focused_lan_panel, 30 if wine else 10)
            e2e.end_without_box(panel, window)
        finally:
            panel.stop()
    finally:
        announcer.stop()
        sim.stop()


def announcing(sim_program, folder, wine, name, args):
    """engine-sim announcing as name, serving with args beyond loopback."""
    sim, port, _ = start_engine_sim(sim_program, folder, wine, ["--listen", "0.0.0.0", "--name", name] + args)
    wait_for(f"engine-sim announcing as {name}", lambda: f"as {name}" in sim.output(), 10)
    return sim, port


def case_engine_sim_found(panel_program, sim_program, folder, wine, assets, shots):
    """engine-sim with --tcp 0 --listen 0.0.0.0 announces itself, and the
    panel with ZANTOSERVER=*, ZANTOPORT=* shows its values as with its
    address typed."""
    sim, port = announcing(sim_program, folder, wine, "SIMPC", ["--fixed", FIXED])
    try:
        typed = typed_picture(panel_program, folder, wine, assets, port)
        panel, window = start_searching_panel(panel_program, folder, wine, assets, "*", "*")
        try:
            wait_for("engine-sim's values, as with its address typed", lambda: client_pixels(window) == typed, 10)
            e2e.end_without_box(panel, window)
        finally:
            panel.stop()
    finally:
        sim.stop()


def case_picks_named(panel_program, sim_program, folder, wine, assets, shots):
    """Two engine-sims announcing as ALPHA and BRAVO: ZANTOSERVER=*bravo
    (another letter case) connects to BRAVO's, at its announced port; ALPHA's
    gets no request."""
    alpha, _ = announcing(sim_program, folder, wine, "ALPHA", ["--fixed", FIXED])
    bravo, _ = announcing(sim_program, folder, wine, "BRAVO", ["--fixed", OTHER_FIXED])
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
        alpha.stop()
        bravo.stop()


def web_only(sim_program, folder, wine):
    """engine-sim serving the page alone beyond loopback: it announces a web
    port and no data server."""
    link = f"engine-panel-find-e2e-{os.getpid()}-{time.monotonic_ns()}"
    sim = EngineSim(sim_program, folder, wine, link, ["--web", "0", "--listen", "0.0.0.0", "--name", "TABLETS"])
    wait_for("engine-sim announcing its page", lambda: "as TABLETS" in sim.output() or sim.process.poll() is not None,
             60 if wine else 10)
    expect(sim.process.poll() is None, "engine-sim serving the page runs", None, sim.output())
    return sim


def case_typed_port(panel_program, sim_program, folder, wine, assets, shots):
    """ZANTOSERVER=*, ZANTOPORT a number: an engine-sim that announces no
    data server (its page only) is enough, and the panel connects to the
    port typed at the address the announcement came from (a data server
    there on loopback, which announces nothing)."""
    page = web_only(sim_program, folder, wine)
    sim, port, _ = start_engine_sim(sim_program, folder, wine, ["--fixed", FIXED])
    try:
        panel, window = start_searching_panel(panel_program, folder, wine, assets, "*", str(port))
        try:
            wait_for("requests at engine-sim", lambda: sim.last_count("requests") >= 10, 10)
            e2e.end_without_box(panel, window)
        finally:
            panel.stop()
    finally:
        sim.stop()
        page.stop()


def failed_search_box(panel_program, folder, wine, assets):
    """The panel with ZANTOSERVER=*, ZANTOPORT=* that ends with its box: the
    seconds from its start to the box, and the box's texts, once the box was
    closed, the exit code was 0 and no window was left."""
    e2e.prepare_with_pictures(folder, searching_settings("*", "*"), assets)
    start = time.monotonic()
    panel = e2e.Panel(panel_program, folder, wine)
    try:
        e2e.wait_for("the box", lambda: e2e.shown_window("Error"), panel.start_limit)
        shown = time.monotonic() - start
        e2e.close_box(panel, "Error")
        code = panel.wait_exit(30)
        expect(code == 0, "exit code after the failed first creation", 0, code)
        expect(e2e.window_named(LAN_TITLE) is None, "no panel window left")
        print(f"the box came {shown:.2f} s after the start")
        return shown, panel.box_texts()
    finally:
        panel.stop()


def case_none_announced(panel_program, sim_program, folder, wine, assets, shots):
    """Nothing but foreign datagrams and an engine-sim without a data server
    on the announcement port: ZANTOSERVER=*, ZANTOPORT=* ends as a failed
    connection ends, its box saying what was awaited, within 6 s of the start
    (plus Wine's start-up), exit code 0 and no window left."""
    page = web_only(sim_program, folder, wine)
    announcer = Announcer(b"BECN\x00\x01\x02" + bytes(20), b"EPAN\x02" + bytes(8), announcement(8000, 0, "PC\x01"))
    try:
        shown, texts = failed_search_box(panel_program, folder, wine, assets)
        # Wine's trace of a box cuts a long text short: its end only natively.
        wanted = ["initialization failed.", NO_ENGINE_SIM, "--listen"] + ([] if wine else ["UDP port 28777 in."])
        expect(any(all(w in t for w in wanted) for t in texts), "the box's text", wanted, texts)
        if not wine:
            expect(5 <= shown < 6, "seconds from the start to the box", "5 to 6", shown)
    finally:
        announcer.stop()
        page.stop()


def case_forger_passed_over(panel_program, sim_program, folder, wine, assets, shots):
    """A forged announcement of SIMPC's data server from an address that
    serves nothing, on before the panel starts: the panel connects to the
    real SIMPC announced beside it, which gets its requests, and shows no
    box."""
    run_ip(f"addr add {FORGER}/32 dev lo")
    forger = Announcer(announcement(8000, 8080, "SIMPC"), source=FORGER)
    sim = None
    try:
        sim, _ = announcing(sim_program, folder, wine, "SIMPC", ["--fixed", FIXED])
        panel, window = start_searching_panel(panel_program, folder, wine, assets, "*", "*")
        try:
            wait_for("requests at the real engine-sim", lambda: sim.last_count("requests") >= 10, 10)
            e2e.end_without_box(panel, window)
        finally:
            panel.stop()
    finally:
        forger.stop()
        if sim:
            sim.stop()


def case_cannot_listen(panel_program, sim_program, folder, wine, assets, shots):
    """No listening at all, for each reason in turn (UDP port 28777 held by
    a program that shares it with no one; no interface that can multicast):
    the box says the panel cannot listen and the system's reason, at once
    instead of after the 5 s of listening, exit code 0 and no window left."""
    holder = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    holder.bind(("0.0.0.0", 28777))
    # (what, undo, the reason natively: the system's text differs under Wine)
    reasons = (("the port held", holder.close,
                "cannot listen on UDP port 28777: Address already in use (socket error 10048). Typing engine-sim's"),
               ("no multicast", lambda: run_ip("link set lo multicast on"),
                "no IPv4 interface that is up can multicast. Typing engine-sim's"))
    try:
        for what, undo, reason in reasons:
            if what == "no multicast":
                run_ip("link set lo multicast off")
            run_folder = os.path.join(folder, what.replace(" ", "-"))
            os.mkdir(run_folder)
            try:
                shown, texts = failed_search_box(panel_program, run_folder, wine, assets)
            finally:
                undo()
            # Wine's trace cuts a long text.
            wanted = ["initialization failed.", CANNOT_LISTEN_START] + ([] if wine else [reason])
            expect(any(all(w in t for w in wanted) for t in texts), f"the box's text, {what}", wanted, texts)
            expect(not any(NO_ENGINE_SIM in t for t in texts), f"no word of nothing heard, {what}", None, texts)
            if not wine:
                expect(shown < 4, f"seconds from the start to the box (no 5 s of listening), {what}", "< 4", shown)
            print(f"{what}, the box: " + " | ".join(t[t.index(CANNOT_LISTEN_START):] for t in texts
                                                    if CANNOT_LISTEN_START in t))
    finally:
        holder.close()


CASES = {
    "engine_sim_found": case_engine_sim_found,
    "found_once": case_found_once,
    "picks_named": case_picks_named,
    "typed_port": case_typed_port,
    "none_announced": case_none_announced,
    "forger_passed_over": case_forger_passed_over,
    "cannot_listen": case_cannot_listen,
}
TABLES = (Table("cases", CASES, PANEL_WITH_ENGINE_SIM, "find."),)


def main():
    if e2e.listed(TABLES, sys.argv):
        return 0
    entered = e2e.enter_namespace("--wine" in sys.argv)
    if entered is not None:
        return entered
    return run_cases(TABLES, "find-e2e-")


if __name__ == "__main__":
    sys.exit(main())
