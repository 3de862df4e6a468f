#!/usr/bin/env python3
"""engine-sim's presence on the LAN, natively or as the Windows build under
Wine: its announcement by multicast while it serves beyond loopback, none
on loopback or with --no-announce, and the QR codes of the tablet's
address, read back with zbarimg from a picture drawn of what it printed,
and from a terminal's screen after half a minute of counts.
Every case runs inside a network namespace of its own (loopback up with
multicast on and a route for the multicast addresses on it, tap devices
without a peer for the QR codes' networks), so that nothing engine-sim
sends leaves this machine.

    announce_e2e.py [--wine] --engine-sim PROGRAM CASE

Exit status 0 passed, 1 failed or could not run here (the reason printed).
"""

import argparse
import os
import re
import shlex
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

from harness import CannotRun, EngineSim, Table, expect, listed, reported, wait_for

GROUP = "239.255.77.28"
PORT = 28777
VERSION = "1.0.0"
# Set inside the namespace this driver makes for itself.
INSIDE = "ANNOUNCE_E2E_IN_NAMESPACE"
SETUP = ["ip link set lo up", "ip link set lo multicast on", "ip route add 224.0.0.0/4 dev lo"]
# What a quiet engine-sim is given to prove it: within this many seconds nothing.
QUIET_SECONDS = 3
# Linux's option that hands each datagram's time-to-live over (Python names it not).
IP_RECVTTL = 12


class Listener:
    """A receiver of the announcement group on the namespace's loopback,
    with the time-to-live of each datagram."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.socket.bind(("", PORT))
        self.socket.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                               socket.inet_aton(GROUP) + socket.inet_aton("127.0.0.1"))
        self.socket.setsockopt(socket.IPPROTO_IP, IP_RECVTTL, 1)

    def receive(self, seconds):
        """(bytes, sender address, TTL, time received) of the next datagram,
        or None after seconds."""
        self.socket.settimeout(seconds)
        try:
            data, ancillary, _, sender = self.socket.recvmsg(256, socket.CMSG_SPACE(4))
        except socket.timeout:
            return None
        ttl = next((struct.unpack("i", d)[0] for level, kind, d in ancillary
                    if level == socket.IPPROTO_IP and kind == socket.IP_TTL), None)
        return data, sender[0], ttl, time.monotonic()

    def close(self):
        self.socket.close()


def parse(data):
    """The announcement's fields, as the datagram's format lays them out."""
    expect(len(data) >= 11 and data[:4] == b"EPAN", "the datagram's tag", b"EPAN", data[:4])
    version, tcp, web, n = struct.unpack(">BHHB", data[4:10])
    name = data[10:10 + n].decode("ascii")
    m = data[10 + n]
    expect(len(data) == 11 + n + m, "the datagram's length", 11 + n + m, len(data))
    return {"format": version, "tcp": tcp, "web": web, "name": name, "version": data[11 + n:].decode("ascii")}


def start(program, folder, wine, args):
    """engine-sim with args, once it has printed its ports."""
    link = f"engine-panel-announce-e2e-{os.getpid()}-{time.monotonic_ns()}"
    sim = EngineSim(program, folder, wine, link, args)
    wait_for("engine-sim's first count", lambda: "exchanges:" in sim.output() or sim.process.poll() is not None,
             60 if wine else 10)
    expect(sim.process.poll() is None, "engine-sim is running", None, sim.output())
    return sim


def printed_port(sim, label):
    lines = [line for line in sim.output().splitlines() if line.startswith(label + ": ")]
    expect(len(lines) == 1, f"engine-sim's {label} line", f"{label}: N", sim.output()[:400])
    return int(lines[0].split(": ")[1])


def heard(program, folder, wine, args, seconds):
    """The datagrams heard within seconds of engine-sim with args serving,
    and its output."""
    listener = Listener()
    sim = start(program, folder, wine, args)
    try:
        # What came while it started: counted, but not timed.
        got = []
        while (datagram := listener.receive(0.01)) is not None:
            got.append(datagram[:3] + (None,))
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            datagram = listener.receive(max(0.05, deadline - time.monotonic()))
            if datagram is not None:
                got.append(datagram)
        return got, sim.output(), sim
    finally:
        sim.stop()
        listener.close()


def announces(program, folder, wine):
    """With --tcp 0 --listen 0.0.0.0 a datagram a second with its port, no
    web port, the name given and its version, TTL 1, from this machine; with
    --web too both ports, and without --name the computer's name. Listening
    on one address of its own, it announces out of that one's interface
    alone: a second address on the loopback, where the others go out too."""
    runs = [([], ["--tcp", "0", "--listen", "0.0.0.0", "--name", "E2E-SIM"], "E2E-SIM", False, "127.0.0.1"),
            ([], ["--tcp", "0", "--web", "0", "--listen", "0.0.0.0"], socket.gethostname(), True, "127.0.0.1"),
            (["ip addr add 10.200.0.1/24 dev lo"], ["--tcp", "0", "--listen", "10.200.0.1", "--name", "E2E-SIM"],
             "E2E-SIM", False, "10.200.0.1")]
    for before, args, name, web, from_address in runs:
        run(before)
        got, output, sim = heard(program, folder, wine, args, 3.5)
        tcp_port = printed_port(sim, "tcp port")
        web_port = printed_port(sim, "web port") if web else 0
        expect(len(got) >= 2, f"datagrams heard in 3.5 s with {' '.join(args)}", "at least 2", len(got))
        for data, sender, ttl, _ in got:
            fields = parse(data)
            expect(fields == {"format": 1, "tcp": tcp_port, "web": web_port, "name": fields["name"],
                              "version": VERSION}, "the announcement's fields",
                   {"tcp": tcp_port, "web": web_port, "version": VERSION}, fields)
            expect(fields["name"].lower() == name.lower(), "the name announced", name, fields["name"])
            expect(ttl == 1, "the datagram's time-to-live", 1, ttl)
            expect(sender == from_address, "the sender", from_address, sender)
        timed = [datagram[3] for datagram in got if datagram[3] is not None]
        gaps = [later - earlier for earlier, later in zip(timed, timed[1:])]
        expect(gaps and all(0.7 < gap < 1.5 for gap in gaps), "a datagram a second", "gaps of about 1 s", gaps)
        said = [line for line in output.splitlines() if line.startswith("announcing on ")]
        expect(len(said) == 1 and said[0].lower() == f"announcing on {GROUP}:{PORT} as {name}".lower(),
               "the line that says so", f"announcing on {GROUP}:{PORT} as {name}", said)
        print(f"{' '.join(args)}: {len(got)} datagrams, {fields}")


def quiet(program, folder, wine, args):
    got, output, _ = heard(program, folder, wine, args, QUIET_SECONDS)
    expect(not got, f"datagrams within {QUIET_SECONDS} s with {' '.join(args)}", "none", [g[0] for g in got])
    expect("announcing" not in output, "no line saying it announces", None, output)


def loopback_silent(program, folder, wine):
    """Serving the link alone, or on loopback only (the default, and another
    127.x), it sends nothing."""
    quiet(program, folder, wine, ["--fixed", "NH1=50"])
    quiet(program, folder, wine, ["--tcp", "0", "--web", "0"])
    quiet(program, folder, wine, ["--tcp", "0", "--listen", "127.0.0.5"])


def no_announce(program, folder, wine):
    """--no-announce: nothing, though it listens on every interface."""
    quiet(program, folder, wine, ["--tcp", "0", "--web", "0", "--listen", "0.0.0.0", "--no-announce"])


# What each character of a code stands for: (upper row light, lower row light).
HALF_BLOCKS = {" ": (False, False), "\u2580": (True, False), "\u2584": (False, True), "\u2588": (True, True)}


def printed_codes(output):
    """[(label line, [code lines])] of the codes under "open ... on a tablet"."""
    lines = [line.rstrip("\r") for line in output.splitlines()]
    tablet = [i for i, line in enumerate(lines) if line.startswith("open http://") and line.endswith(" on a tablet")]
    expect(len(tablet) == 1, "the line with the tablet's address", "open http://...:PORT/ on a tablet", output[:600])
    codes, i = [], tablet[0] + 1
    while i < len(lines) and "http://" in lines[i] and not lines[i].startswith("announcing"):
        code = []
        i += 1
        while i < len(lines) and lines[i] and set(lines[i]) <= set(HALF_BLOCKS):
            code.append(lines[i])
            i += 1
        codes.append((lines[i - len(code) - 1], code))
    return lines[tablet[0]][len("open "):-len(" on a tablet")], codes


def decoded(code, folder):
    """What zbarimg reads from a picture of the code's lines: each
    character 4 pixels wide, each half 4 high, light white, dark black."""
    scale = 4
    width = max(len(line) for line in code)
    rows = []
    for line in code:
        upper = bytes(255 if HALF_BLOCKS[c][0] else 0 for c in line.ljust(width))
        lower = bytes(255 if HALF_BLOCKS[c][1] else 0 for c in line.ljust(width))
        for half in (upper, lower):
            row = bytes(b for b in half for _ in range(scale))
            rows.extend([row] * scale)
    path = os.path.join(folder, f"code-{time.monotonic_ns()}.pgm")
    with open(path, "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (width * scale, len(rows)) + b"".join(rows))
    if shutil.which("zbarimg") is None:
        raise CannotRun("zbarimg (Debian's zbar-tools) is not installed")
    read = subprocess.run(["zbarimg", "--nodbus", "--raw", "-q", path], capture_output=True, text=True, timeout=60)
    expect(read.returncode == 0, f"zbarimg reads a code from {path}", 0, (read.returncode, read.stderr))
    return read.stdout.strip()


def qr_codes_decode(program, folder, wine):
    """On an address of its own one code, of the address printed; on 0.0.0.0
    with two networks up, one code for each, named by its interface; each
    reads back as exactly the address printed beside it."""
    run(["ip addr add 10.200.0.1/24 dev lo"])
    sim = start(program, folder, wine, ["--web", "0", "--listen", "10.200.0.1", "--no-announce"])
    sim.stop()
    page, codes = printed_codes(sim.output())
    expect(page.startswith("http://10.200.0.1:"), "the tablet's address", "http://10.200.0.1:PORT/", page)
    expect(len(codes) == 1 and codes[0][0] == page, "one code, under its address", page, [c[0] for c in codes])
    expect(decoded(codes[0][1], folder) == page, "the code reads as the address", page, decoded(codes[0][1], folder))
    for number in (1, 2):
        run([f"ip tuntap add mode tap ep-tap{number}", f"ip addr add 10.20{number}.0.1/24 dev ep-tap{number}",
             f"ip link set ep-tap{number} up"])
    sim = start(program, folder, wine, ["--web", "0", "--listen", "0.0.0.0", "--no-announce"])
    sim.stop()
    port = printed_port(sim, "web port")
    _, codes = printed_codes(sim.output())
    labels = [label for label, _ in codes]
    wanted = [f"http://10.201.0.1:{port}/", f"http://10.202.0.1:{port}/"]
    named = [f"ep-tap{n}: {url}" for n, url in zip((1, 2), wanted)]
    expect(labels == named, "each named by its interface", named, labels)
    for label, code in codes:
        url = label.split(": ", 1)[-1]
        got = decoded(code, folder)
        expect(got == url, f"the code under {label!r} reads as its address", url, got)
    print(f"codes read back: {page}, {', '.join(labels)}")


def qr_code_stays_in_view(program, folder, wine):
    """In a terminal of 100 x 30 (tmux) with --web and --tcp: 35 s later,
    with requests counted meanwhile, the screen still holds the tablet's
    address and its whole code, which reads back as that address, and one
    status line under it with the counts as they are."""
    if shutil.which("tmux") is None:
        raise CannotRun("tmux is not installed")
    run(["ip addr add 10.200.0.1/24 dev lo"])
    server = f"engine-panel-announce-{os.getpid()}"
    link = f"engine-panel-announce-e2e-{os.getpid()}-{time.monotonic_ns()}"
    command = (["wine", program] if wine else [program]) + ["--fixed", "Torque1=0.5", "--web", "0", "--tcp", "0",
                                                            "--listen", "10.200.0.1", "--no-announce"]
    environment = {"ENGINE_PANEL_LINK": link}
    if wine:
        environment.update(WINEPREFIX=os.environ.get("WINEPREFIX", "/tmp/engine-panel-wineprefix"), WINEDEBUG="-all")
    tmux = ["tmux", "-L", server]
    subprocess.run(tmux + ["new-session", "-d", "-x", "100", "-y", "30"] +
                   [f"-e{name}={value}" for name, value in environment.items()] +
                   [" ".join(shlex.quote(word) for word in command)], check=True, timeout=30)
    try:
        def screen():
            shown = subprocess.run(tmux + ["capture-pane", "-p", "-t", "0"], capture_output=True, timeout=30)
            return shown.stdout.decode("utf-8", "replace")

        wait_for("the counts on the screen", lambda: "requests: " in screen(), 60 if wine else 10)
        started = time.monotonic()
        port = int(re.search(r"^tcp port: (\d+)$", screen(), re.M).group(1))
        asked = 0
        while time.monotonic() - started < 35:
            with socket.create_connection(("10.200.0.1", port), timeout=2) as client:
                client.sendall(b"8232,8,2\0")
                client.recv(64)
            asked += 1
            time.sleep(0.5)
        time.sleep(1.5)  # a count line since the last request
        shown = screen()
        rows = shown.splitlines()
        page, codes = printed_codes(shown)
        expect(len(codes) == 1 and codes[0][0] == page, "the code under the tablet's address, on the screen", page,
               shown)
        expect(decoded(codes[0][1], folder) == page, "the code on the screen reads as the address", page,
               decoded(codes[0][1], folder))
        status = [row for row in rows if "requests: " in row]
        expect(len(status) == 1, "one status line on the screen", 1, shown)
        requests = int(re.search(r"requests: (\d+)", status[0]).group(1))
        expect(requests >= asked, "the requests the status line counts", f"at least {asked}", status[0])
        print(f"after {time.monotonic() - started:.0f} s in 100 x 30: {len(rows)} rows, the code whole, "
              f"status line {status[0].strip()!r}")
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True, timeout=30)


def run(commands):
    for command in commands:
        done = subprocess.run(command.split(), capture_output=True, text=True, timeout=30)
        if done.returncode != 0:
            raise CannotRun(f"{command}: {done.stderr.strip()}")


def in_own_namespace(wine):
    """Runs this driver again inside a network namespace of its own, which
    prints how the case went there. Under Wine with a wineserver of the namespace's own: the one
    outside is ended first (no other case runs beside this one)."""
    unshare = ["unshare", "-n"] if os.geteuid() == 0 else ["unshare", "-r", "-n"]
    probe = subprocess.run(unshare + ["sh", "-c", " && ".join(SETUP)], capture_output=True, text=True, timeout=30)
    if probe.returncode != 0:
        raise CannotRun(f"no network namespace with multicast on its loopback: {probe.stderr.strip()}")
    if wine:
        os.environ.setdefault("WINEPREFIX", "/tmp/engine-panel-wineprefix")
        for command in (["wineserver", "-k"], ["wineserver", "-w"]):
            subprocess.run(command, capture_output=True, timeout=60)
    env = dict(os.environ, **{INSIDE: "1"})
    inner = subprocess.run(unshare + ["sh", "-c", " && ".join(SETUP) + ' && exec "$0" "$@"', sys.executable,
                                      os.path.abspath(__file__)] + sys.argv[1:], env=env, timeout=280)
    expect(inner.returncode == 0, "the case inside the namespace passes", 0, inner.returncode)


def inside(case, program, wine):
    """The case, in the namespace, in a folder of its own."""
    folder = tempfile.mkdtemp(prefix="announce-e2e-")
    try:
        CASES[case](program, folder, wine)
    finally:
        if wine:
            subprocess.run(["wineserver", "-k"], capture_output=True, timeout=60)
        shutil.rmtree(folder, ignore_errors=True)


CASES = {case.__name__: case for case in (announces, loopback_silent, no_announce, qr_codes_decode,
                                         qr_code_stays_in_view)}
TABLES = (Table("cases", CASES, ("--engine-sim", "{engine_sim}"), "announce."),)


def main():
    if listed(TABLES, sys.argv):
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--engine-sim", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    if not os.environ.get(INSIDE):
        return reported(args.case, lambda: in_own_namespace(args.wine))
    return reported(args.case, lambda: inside(args.case, os.path.abspath(args.engine_sim), args.wine))


if __name__ == "__main__":
    sys.exit(main())
