#!/usr/bin/env python3
"""End-to-end tests of engine-panel-find, the card image's finder of the
engine-sim to show: engine-sim announcing its page, and the lines the finder
writes as engine-sims come and go. Natively only (the program is the Linux
packages'). Every case runs in a network namespace of its own with multicast
on its loopback, so that nothing sent leaves this machine.

    pi_find_e2e.py --engine-sim PROGRAM --find PROGRAM CASE
"""

import argparse
import collections
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

from harness import (Announcer, CannotRun, EngineSim, Table, announcement, enter_namespace, expect, listed, reported,
                     wait_for)
from harness.processes import wait_or_kill

USAGE = "Usage: engine-panel-find [--name NAME]"
# How long the followed engine-sim is silent before another is taken,
# whatever its name.
SWITCH_AFTER = 5.5
# Announcements come each second: a change is seen within one more.
INTERVAL = 1.0
# How long nothing is heard before the finder opens its receiver again.
REOPEN_AFTER = 10.0


class Finder:
    """engine-panel-find, each line it writes kept with the time it came."""

    def __init__(self, program, folder, args=()):
        self.stderr_path = os.path.join(folder, f"find-{time.monotonic_ns()}.err")
        self.stderr = open(self.stderr_path, "wb")
        self.process = subprocess.Popen([program, *args], stdout=subprocess.PIPE, stderr=self.stderr,
                                        stdin=subprocess.DEVNULL, text=True, start_new_session=True)
        self.lines = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stdout:
            self.lines.append((time.monotonic(), line.rstrip("\n")))

    def texts(self):
        return [line for _, line in self.lines]

    def wait_line(self, count, seconds):
        """(time, text) of line number count (from 1), once written."""
        wait_for(f"line {count} of engine-panel-find", lambda: len(self.lines) >= count, seconds)
        return self.lines[count - 1]

    def errors(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            wait_or_kill(self.process)
        self.reader.join(timeout=5)
        self.stderr.close()


def announcing(sim_program, folder, name, listen="0.0.0.0"):
    """engine-sim serving its page beyond loopback as name; (it, its web port)."""
    link = f"engine-panel-pi-find-e2e-{os.getpid()}-{time.monotonic_ns()}"
    sim = EngineSim(sim_program, folder, False, link, ["--web", "0", "--listen", listen, "--name", name])
    wait_for(f"engine-sim announcing as {name}", lambda: f"as {name}" in sim.output() or sim.process.poll() is not None,
             10)
    expect(sim.process.poll() is None, "engine-sim serving its page runs", None, sim.output())
    ports = [line for line in sim.output().splitlines() if line.startswith("web port: ")]
    expect(len(ports) == 1, "engine-sim's web port line", "web port: N", sim.output()[:400])
    return sim, int(ports[0].split(": ")[1])


def run(commands):
    for command in commands:
        done = subprocess.run(command.split(), capture_output=True, text=True, timeout=30)
        if done.returncode != 0:
            raise CannotRun(f"{command}: {done.stderr.strip()}")


# --- cases -------------------------------------------------------------------

def follows(sim_program, find_program, folder):
    """The first engine-sim heard is written as its address and web port;
    stopped, and another started on another port, the other's line comes
    once the first has been silent for 5.5 s; that one restarted on a new
    port under its name, the new port after the same silence. One line for
    each change, none more."""
    finder = Finder(find_program, folder)
    sims = []
    try:
        alpha, alpha_port = announcing(sim_program, folder, "ALPHA")
        sims.append(alpha)
        _, first = finder.wait_line(1, 3 * INTERVAL)
        expect(first == f"127.0.0.1 {alpha_port}", "the first line", f"127.0.0.1 {alpha_port}", first)
        waits = []
        for count, name in ((2, "BRAVO"), (3, "bravo")):
            sims[-1].stop()
            stopped = time.monotonic()
            sim, port = announcing(sim_program, folder, name)
            sims.append(sim)
            at, line = finder.wait_line(count, SWITCH_AFTER + 3 * INTERVAL)
            expect(line == f"127.0.0.1 {port}", f"line {count}, {name}'s", f"127.0.0.1 {port}", line)
            # The last announcement came up to a second before the stop.
            waited = at - stopped
            expect(SWITCH_AFTER - INTERVAL <= waited <= SWITCH_AFTER + 2 * INTERVAL, "seconds from the stop to the line",
                   f"{SWITCH_AFTER - INTERVAL} to {SWITCH_AFTER + 2 * INTERVAL}", waited)
            waits.append(waited)
        time.sleep(2 * INTERVAL)
        expect(len(finder.texts()) == 3, "lines written, one for each change", 3, finder.texts())
        expect(finder.errors() == "", "nothing on standard error", "", finder.errors())
        print(f"lines {finder.texts()}; the other {waits[0]:.2f} s after the stop, the new port {waits[1]:.2f} s")
    finally:
        for sim in sims:
            sim.stop()
        finder.stop()


def named(sim_program, find_program, folder):
    """--name bravo: ALPHA, heard first, is passed over for BRAVO."""
    alpha, _ = announcing(sim_program, folder, "ALPHA")
    finder = Finder(find_program, folder, ["--name", "bravo"])
    try:
        time.sleep(2 * INTERVAL)
        expect(finder.texts() == [], "lines while only ALPHA announces", [], finder.texts())
        bravo, bravo_port = announcing(sim_program, folder, "BRAVO")
        try:
            _, line = finder.wait_line(1, 3 * INTERVAL)
            expect(line == f"127.0.0.1 {bravo_port}", "BRAVO's line", f"127.0.0.1 {bravo_port}", line)
        finally:
            bravo.stop()
    finally:
        alpha.stop()
        finder.stop()


def waits_for_a_network(sim_program, find_program, folder):
    """No interface that can multicast: it says so once on standard error
    and tries again; once one is up, it follows the engine-sim there."""
    run(["ip link set lo multicast off"])
    finder = Finder(find_program, folder)
    sim = None
    try:
        wait_for("the line saying it cannot listen", lambda: finder.errors(), 3)
        time.sleep(5)
        said = finder.errors().splitlines()
        expect(len(said) == 1 and said[0].startswith("engine-panel-find: cannot listen for announcements: "),
               "one line on standard error", "engine-panel-find: cannot listen for announcements: ...", said)
        expect(finder.process.poll() is None, "engine-panel-find still runs", None, finder.process.returncode)
        run(["ip link set lo multicast on"])
        sim, port = announcing(sim_program, folder, "SIMPC")
        _, line = finder.wait_line(1, 2 + 3 * INTERVAL)
        expect(line == f"127.0.0.1 {port}", "the line once the network is up", f"127.0.0.1 {port}", line)
        print(f"said: {said[0]}")
    finally:
        if sim:
            sim.stop()
        finder.stop()


def reopens_for_a_later_network(sim_program, find_program, folder):
    """A network that comes up after the start (Wi-Fi after DHCP, here a
    tap device) is listened on once 10 s have passed with nothing heard:
    engine-sim announcing there alone is found then, and not before."""
    finder = Finder(find_program, folder)
    started = time.monotonic()
    sim = None
    try:
        time.sleep(0.5)
        run(["ip tuntap add mode tap ep-tap1", "ip addr add 10.201.0.1/24 dev ep-tap1", "ip link set ep-tap1 up"])
        sim, port = announcing(sim_program, folder, "LATE", "10.201.0.1")
        at, line = finder.wait_line(1, REOPEN_AFTER + 3 * INTERVAL)
        expect(line == f"10.201.0.1 {port}", "the line from the later network", f"10.201.0.1 {port}", line)
        found = at - started
        expect(REOPEN_AFTER - 0.5 <= found, "seconds from the start to the line", f">= {REOPEN_AFTER - 0.5}", found)
        print(f"found {found:.2f} s after the start")
    finally:
        if sim:
            sim.stop()
        finder.stop()


FORGER = "192.0.2.99"


def forger_never_followed(sim_program, find_program, folder):
    """A forged announcement of a page from an address that serves nothing
    (192.0.2.99 on the namespace's loopback), heard first and on all along:
    nothing is written for it, the real engine-sim of the same name started
    beside it is written within about an announcement, and nothing more when
    the forger stops."""
    run([f"ip addr add {FORGER}/32 dev lo"])
    forger = Announcer(announcement(0, 8080, "SIMPC"), source=FORGER)
    finder = Finder(find_program, folder)
    sim = None
    try:
        time.sleep(4 * INTERVAL)
        expect(finder.texts() == [], "lines while only the forger announces", [], finder.texts())
        started = time.monotonic()
        sim, port = announcing(sim_program, folder, "SIMPC")
        at, line = finder.wait_line(1, 3 * INTERVAL)
        expect(line == f"127.0.0.1 {port}", "the real engine-sim's line", f"127.0.0.1 {port}", line)
        forger.stop()
        time.sleep(SWITCH_AFTER + INTERVAL)
        expect(finder.texts() == [line], "lines once the forger stopped", [line], finder.texts())
        expect(finder.errors() == "", "nothing on standard error", "", finder.errors())
        print(f"the real engine-sim written {at - started:.3f} s after its start, the forger never")
    finally:
        forger.stop()
        if sim:
            sim.stop()
        finder.stop()


class Counter:
    """Counts the announcements that arrive from each address, on a thread
    of its own, as a third listener on the group."""

    def __init__(self):
        self.counts = collections.Counter()
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.socket.bind(("", 28777))
        self.socket.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                               struct.pack("4s4s", socket.inet_aton("239.255.77.28"), socket.inet_aton("127.0.0.1")))
        self.socket.settimeout(0.2)
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stopping.is_set():
            try:
                self.counts[self.socket.recvfrom(200)[1][0]] += 1
            except socket.timeout:
                pass

    def stop(self):
        self.stopping.set()
        self.thread.join(timeout=5)
        self.socket.close()
        return dict(self.counts)


def dropped_by_nft():
    """The datagrams the loss rule dropped so far."""
    listed = subprocess.run(["nft", "list", "chain", "ip", "lossy", "in"], capture_output=True, text=True, timeout=30)
    found = re.search(r"counter packets (\d+)", listed.stdout)
    expect(found is not None, "the loss rule's counter", "counter packets N", listed.stdout)
    return int(found.group(1))


# How long the two of one name run through the loss, as the complaint was
# measured (1 switch in 55 s at 2 %, 2 at 5 %).
TWINS_SECONDS = 60
LOSS_PERCENT = 5


def twins_through_loss(sim_program, find_program, folder):
    """Two engine-sims of one name on two addresses (one PC on cable and
    Wi-Fi), announcing alternately, with 5 % of the announcements dropped on
    their way in: one line in 60 s, no switch. A third listener counts what
    arrived from each, the loss as measured."""
    addresses = ("10.9.0.1", "10.9.0.2")
    run([f"ip addr add {a}/32 dev lo" for a in addresses])
    # The kernel here has no netem: nftables drops the datagrams at random.
    run(["nft add table ip lossy", "nft add chain ip lossy in { type filter hook input priority 0 ; }",
         f"nft add rule ip lossy in udp dport 28777 numgen random mod 100 < {LOSS_PERCENT} counter drop"])
    sims = []
    counter = Counter()
    finder = None
    try:
        for a in addresses:
            sims.append(announcing(sim_program, folder, "SIMPC", a))
        finder = Finder(find_program, folder)
        _, first = finder.wait_line(1, 4 * INTERVAL)
        wanted = [f"{a} {port}" for a, (_, port) in zip(addresses, sims)]
        expect(first in wanted, "the first line", f"one of {wanted}", first)
        started = time.monotonic()
        while time.monotonic() - started < TWINS_SECONDS and len(finder.lines) == 1:
            time.sleep(0.5)
        counts = counter.stop()
        dropped = dropped_by_nft()
        expect(finder.texts() == [first], f"lines in {TWINS_SECONDS} s, no switch", [first], finder.texts())
        # Each announces once a second: both were there all along.
        for a in addresses:
            expect(counts.get(a, 0) >= TWINS_SECONDS * 0.8, f"announcements that arrived from {a}",
                   f">= {TWINS_SECONDS * 0.8}", counts)
        arrived = sum(counts.get(a, 0) for a in addresses)
        print(f"one line in {TWINS_SECONDS} s ({first}); arrived {counts}, dropped {dropped}: "
              f"{100 * dropped / (dropped + arrived):.1f} % lost")
    finally:
        counter.stop()
        for sim, _ in sims:
            sim.stop()
        if finder:
            finder.stop()


def bad_arguments(sim_program, find_program, folder):
    """A bad argument: the reason and the usage line on standard error,
    nothing on standard output, exit 2."""
    for args, reason in ((["--bogus"], 'unknown argument "--bogus"'), (["--name"], "--name needs a value")):
        done = subprocess.run([find_program, *args], capture_output=True, text=True, timeout=10)
        expected = f"engine-panel-find: {reason}\n{USAGE}\n"
        expect((done.returncode, done.stdout, done.stderr) == (2, "", expected), f"engine-panel-find {args}",
               (2, "", expected), (done.returncode, done.stdout, done.stderr))


CASES = {case.__name__: case for case in (follows, named, waits_for_a_network, reopens_for_a_later_network,
                                           forger_never_followed, twins_through_loss, bad_arguments)}
TABLES = (Table("cases", CASES, ("--engine-sim", "{engine_sim}", "--find", "{find}"), "pi_find.", ("native",)),)


def main():
    if listed(TABLES, sys.argv):
        return 0
    entered = enter_namespace(False)
    if entered is not None:
        return entered
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine-sim", required=True)
    parser.add_argument("--find", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="pi-find-e2e-")
    try:
        return reported(args.case, lambda: CASES[args.case](os.path.abspath(args.engine_sim),
                                                             os.path.abspath(args.find), folder))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
