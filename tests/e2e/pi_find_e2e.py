#!/usr/bin/env python3
"""End-to-end tests of engine-panel-find, the card image's finder of the
engine-sim to show: engine-sim announcing its page, and the lines the finder
writes as engine-sims come and go. Natively only (the program is the Linux
packages'). Every case runs in a network namespace of its own with multicast
on its loopback, so that nothing sent leaves this machine.

    pi_find_e2e.py --engine-sim PROGRAM --find PROGRAM CASE
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from harness import CannotRun, EngineSim, Table, enter_namespace, expect, listed, reported, wait_for
from harness.processes import wait_or_kill

USAGE = "Usage: engine-panel-find [--name NAME]"
# How long the followed engine-sim is silent before another is taken, and
# before its own new port is (one missed announcement).
OTHER_AFTER = 5.0
MOVED_AFTER = 1.5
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
    once the first has been silent for 5 s; that one restarted on a new port
    under its name, the new port within about two announcements. One line
    for each change, none more."""
    finder = Finder(find_program, folder)
    sims = []
    try:
        alpha, alpha_port = announcing(sim_program, folder, "ALPHA")
        sims.append(alpha)
        _, first = finder.wait_line(1, 3 * INTERVAL)
        expect(first == f"127.0.0.1 {alpha_port}", "the first line", f"127.0.0.1 {alpha_port}", first)
        alpha.stop()
        stopped = time.monotonic()
        bravo, bravo_port = announcing(sim_program, folder, "BRAVO")
        sims.append(bravo)
        at, second = finder.wait_line(2, OTHER_AFTER + 3 * INTERVAL)
        expect(second == f"127.0.0.1 {bravo_port}", "the line for the other", f"127.0.0.1 {bravo_port}", second)
        # ALPHA's last announcement came up to a second before it stopped.
        waited = at - stopped
        expect(OTHER_AFTER - INTERVAL <= waited <= OTHER_AFTER + 2 * INTERVAL, "seconds from the stop to the other",
               f"{OTHER_AFTER - INTERVAL} to {OTHER_AFTER + 2 * INTERVAL}", waited)
        bravo.stop()
        stopped = time.monotonic()
        again, again_port = announcing(sim_program, folder, "bravo")
        sims.append(again)
        at, third = finder.wait_line(3, OTHER_AFTER)
        expect(third == f"127.0.0.1 {again_port}", "the line for the new port", f"127.0.0.1 {again_port}", third)
        moved = at - stopped
        expect(moved < MOVED_AFTER + 2 * INTERVAL, "seconds from the stop to the new port",
               f"< {MOVED_AFTER + 2 * INTERVAL}", moved)
        time.sleep(2 * INTERVAL)
        expect(len(finder.texts()) == 3, "lines written, one for each change", 3, finder.texts())
        expect(finder.errors() == "", "nothing on standard error", "", finder.errors())
        print(f"lines {finder.texts()}; the other {waited:.2f} s after the stop, the new port {moved:.2f} s")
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


def bad_arguments(sim_program, find_program, folder):
    """A bad argument: the reason and the usage line on standard error,
    nothing on standard output, exit 2."""
    for args, reason in ((["--bogus"], 'unknown argument "--bogus"'), (["--name"], "--name needs a value")):
        done = subprocess.run([find_program, *args], capture_output=True, text=True, timeout=10)
        expected = f"engine-panel-find: {reason}\n{USAGE}\n"
        expect((done.returncode, done.stdout, done.stderr) == (2, "", expected), f"engine-panel-find {args}",
               (2, "", expected), (done.returncode, done.stdout, done.stderr))


CASES = {case.__name__: case for case in (follows, named, waits_for_a_network, reopens_for_a_later_network,
                                           bad_arguments)}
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
