#!/usr/bin/env python3
"""End-to-end tests of engine-sim --web, natively or as the Windows build
under Wine: the program copied into a folder of the test's own with a web
folder of stand-in pages beside it (or in the packages' share folder), asked
over 127.0.0.1 only, as a browser would: the page, the readings over the
WebSocket, and what it refuses.

    web_e2e.py [--wine] --assets FOLDER --engine-sim PROGRAM [--shots FOLDER] PANEL CASE
"""

import base64
import os
import re
import shutil
import socket
import struct
import subprocess
import sys

from harness import FIXED, PANEL_WITH_ENGINE_SIM, EngineSim, Table, expect, run_cases, wait_for

# The order of the message's ten doubles.
FIELDS = ["Torque1", "Torque2", "PropRPM1", "PropRPM2", "ITT1", "ITT2", "NH1", "NL1", "NH2", "NL2"]
INDEX = b"<!doctype html><title>stand-in page</title>\n"
SECRET = b"beside the web folder, never served\n"


def install(folder, wine, sim_program, packaged=False):
    """engine-sim copied into folder/bin (or folder/usr/lib/engine-panel with
    the web folder in usr/share/engine-panel, as the packages lay it out), a
    secret beside it; the copy's path."""
    bin_folder = os.path.join(folder, "usr", "lib", "engine-panel") if packaged else os.path.join(folder, "bin")
    web = (os.path.join(folder, "usr", "share", "engine-panel", "web") if packaged
           else os.path.join(bin_folder, "web"))
    os.makedirs(bin_folder)
    os.makedirs(web)
    with open(os.path.join(web, "index.html"), "wb") as f:
        f.write(INDEX)
    with open(os.path.join(bin_folder, "secret.txt"), "wb") as f:
        f.write(SECRET)
    program = os.path.join(bin_folder, os.path.basename(sim_program))
    shutil.copy2(sim_program, program)
    return program


def reported(sim, label):
    """The text after "label: " in engine-sim's output, once it is there."""
    found = []

    def probe():
        found[:] = re.findall(rf"^{label}: (\S+)", sim.output(), re.M)
        return bool(found) or sim.process.poll() is not None

    wait_for(f'"{label}: ..." from engine-sim', probe, 60)
    expect(found, f'engine-sim printed "{label}: ..."', label, sim.output())
    return found[0]


def request(port, text):
    """The raw response to a request's text (read until the server closes or 5 s pass)."""
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.sendall(text.encode())
        s.shutdown(socket.SHUT_WR)
        data = b""
        try:
            while chunk := s.recv(65536):
                data += chunk
        except socket.timeout:
            pass
    return data


def get(port, target, host=None, extra=""):
    """Status and body of a GET."""
    host = host or f"127.0.0.1:{port}"
    data = request(port, f"GET {target} HTTP/1.1\r\nHost: {host}\r\nConnection: close\r\n{extra}\r\n")
    head, _, body = data.partition(b"\r\n\r\n")
    expect(head.startswith(b"HTTP/1.1 "), f"an HTTP response to GET {target}", "HTTP/1.1 ...", head[:40])
    return int(head.split()[1]), body


def open_live(port, origin):
    """A WebSocket to /live sent from origin: the connected socket, or the refusal's status."""
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall((f"GET /live HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\nOrigin: {origin}\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = s.recv(1)
        expect(chunk, "an answer to the upgrade")
        head += chunk
    status = int(head.split()[1])
    if status != 101:
        s.close()
        return status
    return s


def read_exactly(s, count):
    data = b""
    while len(data) < count:
        chunk = s.recv(count - len(data))
        expect(chunk, f"{count} bytes from the WebSocket", count, len(data))
        data += chunk
    return data


def first_readings(s):
    """The readings of the first binary message."""
    opcode, length = read_exactly(s, 2)
    expect(opcode == 0x82 and length == 80, "one unmasked binary frame of 80 bytes", (0x82, 80), (opcode, length))
    return dict(zip(FIELDS, struct.unpack("<10d", read_exactly(s, 80))))


def fixed_values():
    return {name: float(value) for name, value in (item.split("=") for item in FIXED.split(","))}


def case_serves_page(panel_program, sim_program, folder, wine, assets, shots):
    """The page, the readings over the WebSocket, and the refusals, from the program as installed."""
    program = install(folder, wine, sim_program)
    sim = EngineSim(program, folder, wine, f"engine-panel-web-{os.getpid()}", ["--fixed", FIXED, "--web", "0"])
    try:
        port = int(reported(sim, "web port"))
        expect(f"open http://127.0.0.1:{port}/ in a browser on this PC" in sim.output(),
               "the address to open", f"open http://127.0.0.1:{port}/ ...", sim.output())
        status, body = get(port, "/")
        expect((status, body) == (200, INDEX), "the page", (200, INDEX), (status, body[:80]))
        for target in ("/../secret.txt", "/%2e%2e/secret.txt", "/secret.txt", "/../" + os.path.basename(program)):
            status, body = get(port, target)
            expect(status == 404 and SECRET not in body, f"GET {target} refused", 404, status)
        expect(get(port, "/", host="example.com")[0] == 403, "a foreign Host refused")

        page = open_live(port, f"http://127.0.0.1:{port}")
        expect(not isinstance(page, int), "the page's own WebSocket accepted", 101, page)
        with page:
            got = first_readings(page)
        expect(got == fixed_values(), "the readings engine-sim serves", fixed_values(), got)
        refused = open_live(port, "http://example.com")
        expect(refused == 403, "a WebSocket from another site refused", 403, refused)
    finally:
        code = sim.stop()
    expect(code == 0, "exit code of engine-sim when stopped", 0, code)


def case_help_names_folder(panel_program, sim_program, folder, wine, assets, shots):
    """--help names the web folder it found: beside it, in the packages' share folder, or none."""
    env = dict(os.environ, WINEDEBUG="-all")
    for layout in ("beside", "packaged", "none"):
        place = os.path.join(folder, layout)
        program = install(place, wine, sim_program, packaged=layout == "packaged")
        if layout == "none":
            shutil.rmtree(os.path.join(place, "bin", "web"))
        run = subprocess.run((["wine", program] if wine else [program]) + ["--help"], capture_output=True, text=True,
                             timeout=120, env=env)
        expect(run.returncode == 0, "exit code of --help", 0, run.returncode)
        shown = run.stdout.split("The web page's files (--web):\n", 1)[-1].strip()
        wanted = {"beside": ["bin", "web"], "packaged": ["usr", "share", "engine-panel", "web"]}.get(layout)
        if wanted is None:
            expect(shown.startswith("not found"), "--help says no web folder was found", "not found ...", shown)
        else:
            parts = re.split(r"[\\/]", shown)
            expect(parts[-len(wanted):] == wanted and ".." not in parts, f"--help names the {layout} web folder",
                   "/".join(wanted), shown)


def case_listen_all(panel_program, sim_program, folder, wine, assets, shots):
    """--listen 0.0.0.0: the address to type is one a tablet can reach, and the page answers.
    --no-announce: outside a namespace of the test's own nothing may go out."""
    program = install(folder, wine, sim_program)
    sim = EngineSim(program, folder, wine, f"engine-panel-web-{os.getpid()}",
                    ["--web", "0", "--listen", "0.0.0.0", "--tcp", "0", "--no-announce"])
    try:
        tcp = int(reported(sim, "tcp port"))
        port = int(reported(sim, "web port"))
        expect(tcp != port, "the data server and the page on ports of their own")
        # The Windows build's console lines end in CR LF.
        output = sim.output().replace("\r\n", "\n")
        lines = output.splitlines()
        expect(lines.index(f"tcp port: {tcp}") < lines.index(f"web port: {port}"), "web port after tcp port")
        address = re.search(rf"^open http://([^/]+):{port}/ on a tablet$", output, re.M)
        expect(address and address.group(1) not in ("0.0.0.0", "127.0.0.1"), "a LAN address or this PC's name",
               "an address", output)
        expect(get(port, "/")[0] == 200, "the page over loopback")
    finally:
        sim.stop()


def case_port_held(panel_program, sim_program, folder, wine, assets, shots):
    """A port another program listens on is refused with a reason, not shared."""
    program = install(folder, wine, sim_program)
    with socket.socket() as holder:
        holder.bind(("127.0.0.1", 0))
        holder.listen()
        port = holder.getsockname()[1]
        run = subprocess.run((["wine", program] if wine else [program]) + ["--web", str(port)], capture_output=True,
                             text=True, timeout=120, env=dict(os.environ, WINEDEBUG="-all"))
    expect(run.returncode == 1, "exit code when the port is held", 1, run.returncode)
    expect(f"port {port}" in run.stderr, "the reason names the port", f"... port {port} ...", run.stderr)


CASES = {
    "serves_page": case_serves_page,
    "help_names_folder": case_help_names_folder,
    "listen_all": case_listen_all,
    "port_held": case_port_held,
}

TABLES = (Table("cases", CASES, PANEL_WITH_ENGINE_SIM, "web."),)

if __name__ == "__main__":
    sys.exit(run_cases(TABLES, "engine-panel-web-e2e-"))
