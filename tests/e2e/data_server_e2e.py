#!/usr/bin/env python3
"""engine-sim's servers against consoles, clients and networks that
misbehave, natively or as the Windows build under Wine. Everything on
127.0.0.1 (127.0.0.10 for the address case), on ports the system picks;
the half-open case in a network namespace of its own.

    data_server_e2e.py [--wine] --engine-sim PROGRAM CASE

Exit status 0 passed, 1 failed or could not run here (the reason printed).
"""

import argparse
import fcntl
import os
import resource
import select
import selectors
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

from harness import CannotRun, Failure, Table, drained, expect, full_pipe, listed, only_on, reported

TORQUE1 = 8232
REQUEST = b"%d,8,2\0" % TORQUE1
# Torque1 of the --fixed values every case serves.
FIXED = "Torque1=0.5"
REPLY = b"0.5\0"
# Connections engine-sim's data server takes from one client address.
PER_ADDRESS = 16


def device(index):
    """The loopback address of the index-th device (Linux answers all of 127/8)."""
    return f"127.0.{1 + index // 250}.{2 + index % 250}"


def connect_from(port, index, timeout=5):
    """A connection to 127.0.0.1:port from device index."""
    return socket.create_connection(("127.0.0.1", port), timeout=timeout, source_address=(device(index), 0))


def hold_open_files(count):
    """Lets this process hold count sockets beside its own files."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = count + 64
    if soft < want:
        if hard != resource.RLIM_INFINITY and hard < want:
            raise CannotRun(f"this process may open {hard} files, the case needs {want}")
        resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))


class EngineSim:
    """engine-sim --fixed FIXED on a link name of its own, with args; its
    standard output on stdout (a pipe of the caller's, or one read here)."""

    def __init__(self, program, wine, args, stdout=None, prefix=(), fixed=True):
        self.wine = wine
        self.env = dict(os.environ, ENGINE_PANEL_LINK=f"engine-panel-data-server-e2e-{os.getpid()}-{time.time_ns()}")
        if "ASAN_OPTIONS" in self.env:
            # Freed blocks wait in AddressSanitizer's quarantine (256 MiB by
            # default) and count as resident: a small one lets the memory
            # figures show what engine-sim itself holds.
            self.env["ASAN_OPTIONS"] += ":quarantine_size_mb=4"
        if wine:
            self.env.setdefault("WINEPREFIX", "/tmp/engine-panel-wineprefix")
            self.env["WINEDEBUG"] = "-all"
        self.image = os.path.basename(program)
        self.errors = tempfile.TemporaryFile()
        command = list(prefix) + (["wine", program] if wine else [program]) + (["--fixed", FIXED] if fixed else []) + args
        self.process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=stdout if stdout is not None else subprocess.PIPE,
                                        stderr=self.errors, start_new_session=True)

    def read_line(self, stream_fd, seconds):
        """One line from stream_fd, read a byte at a time (nothing beyond it is taken)."""
        deadline = time.monotonic() + seconds
        line = b""
        while time.monotonic() < deadline:
            ready, _, _ = select.select([stream_fd], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                break
            byte = os.read(stream_fd, 1)
            if not byte:
                break
            if byte == b"\n":
                return line.decode().rstrip("\r")
            line += byte
        return None

    def port(self, stream_fd=None):
        fd = stream_fd if stream_fd is not None else self.process.stdout.fileno()
        line = self.read_line(fd, 60)
        expect(line is not None and line.startswith("tcp port: "), "engine-sim's first line", "tcp port: N", line)
        return int(line.split(": ")[1])

    def error_text(self):
        self.errors.seek(0)
        return self.errors.read().decode("utf-8", "replace")

    def resident_kib(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise Failure("no VmRSS for engine-sim")

    def stop(self):
        if self.process.poll() is None:
            if self.wine:
                subprocess.run(["wine", "taskkill", "/im", self.image], capture_output=True, timeout=60, env=self.env)
            else:
                self.process.terminate()
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def ask(port, host="127.0.0.1", limit=2.0):
    """One request on a new connection: the reply and the seconds it took."""
    started = time.monotonic()
    with socket.create_connection((host, port), timeout=limit) as client:
        client.sendall(REQUEST)
        return receive_reply(client, limit), time.monotonic() - started


def receive_until(client, limit, complete):
    """What came until complete(bytes so far), the close or limit s."""
    client.settimeout(limit)
    got = b""
    try:
        while not complete(got):
            chunk = client.recv(256)
            if not chunk:
                break
            got += chunk
    except (socket.timeout, ConnectionError):
        pass
    return got


def receive_reply(client, limit):
    return receive_until(client, limit, lambda got: got.endswith(b"\0"))


def expect_answered(port, what, limit=2.0, host="127.0.0.1"):
    reply, seconds = ask(port, host, limit)
    expect(reply == REPLY, f"{what}: the reply", REPLY, reply)
    expect(seconds < limit, f"{what}: seconds to the reply", f"below {limit}", round(seconds, 3))
    return seconds


def link_exchange(name, limit=2.0):
    """One block (its terminator only) over the link: the seconds to its answer."""
    started = time.monotonic()
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
        client.settimeout(limit)
        client.connect("\0" + name)
        client.sendall(struct.pack("<I", 4) + b"\0" * 4)
        answer = b""
        while len(answer) < 4:
            chunk = client.recv(4 - len(answer))
            if not chunk:
                raise Failure("the link server closed the connection")
            answer += chunk
    return time.monotonic() - started


def blocked_output(program, wine):
    """Standard output a pipe filled to capacity and not read: the servers
    answer within 2 s throughout, and the count lines come again once the
    pipe is read."""
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, 1031, 4096)  # F_SETPIPE_SZ: one page, filled quickly
    sim = EngineSim(program, wine, ["--tcp", "0"], stdout=write_end)
    os.close(write_end)
    try:
        port = sim.port(read_end)
        # A second way into the same pipe, non-blocking for the filler alone.
        filler = os.open(f"/proc/{sim.process.pid}/fd/1", os.O_WRONLY | os.O_NONBLOCK)
        written = 0
        try:
            while True:
                written += os.write(filler, b"x" * 512)
        except BlockingIOError:
            pass
        os.close(filler)
        servers = [("data server request", lambda: expect_answered(port, "a request while the pipe is full"))]
        labels_wanted = {"requests"}
        if not wine:  # the Linux link is a socket a test can reach; Windows' is a window
            servers.append(("link exchange", lambda: link_exchange(sim.env["ENGINE_PANEL_LINK"])))
            labels_wanted.add("exchanges")
        slowest = {name: 0.0 for name, _ in servers}
        end = time.monotonic() + 3.5
        while time.monotonic() < end:
            for name, exchange in servers:
                seconds = exchange()
                expect(seconds < 2.0, f"{name} with the pipe full: seconds", "below 2", round(seconds, 3))
                slowest[name] = max(slowest[name], seconds)
            time.sleep(0.2)
        print(f"pipe filled with {written} bytes; slowest answers: " +
              ", ".join(f"{name} {seconds * 1000:.1f} ms" for name, seconds in slowest.items()))
        os.set_blocking(read_end, False)
        drained = b""
        labels = set()
        end = time.monotonic() + 5
        while time.monotonic() < end and not labels >= labels_wanted:
            try:
                drained += os.read(read_end, 65536)
            except BlockingIOError:
                time.sleep(0.05)
            for line in drained.split(b"\n"):
                for label in ("requests", "exchanges"):
                    if line.startswith(label.encode() + b": "):
                        labels.add(label)
        expect(labels >= labels_wanted, "count lines once the pipe is read", sorted(labels_wanted), sorted(labels))
    finally:
        sim.stop()
        os.close(read_end)


def free_port():
    """A port free on 127.0.0.1 just now (the system's pick, let go again)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def answered_once_accepted(ask_once, what, limit, wine):
    """Tries ask_once() until engine-sim takes the connection; once taken,
    its answer comes within limit s. The seconds it took."""
    deadline = time.monotonic() + (60 if wine else 10)
    while True:
        try:
            started = time.monotonic()
            answer = ask_once()
            seconds = time.monotonic() - started
            expect(answer, f"{what}: an answer to an accepted connection", f"within {limit} s", "none")
            expect(seconds < limit, f"{what}: seconds", f"below {limit}", round(seconds, 3))
            return seconds
        except ConnectionRefusedError:
            if time.monotonic() > deadline:
                raise Failure(f"{what}: engine-sim never listened")
            time.sleep(0.1)


def output_full_at_start(program, wine):
    """Standard output a pipe already full and unread when engine-sim
    starts: the link and both servers answer within 2 s, a page and the
    WebSocket too;
    the port lines wait in the pipe. The ports are picked here, as engine-sim
    can print them only once the pipe is read."""
    read_end, write_end = full_pipe()
    tcp, web = free_port(), free_port()
    sim = EngineSim(program, wine, ["--tcp", str(tcp), "--web", str(web)], stdout=write_end)
    os.close(write_end)
    try:
        def data_request():
            reply, _ = ask(tcp, limit=2.0)
            return reply == REPLY

        def web_request(request, status):
            head, client = web_answer(web, request, limit=2.0)
            client.close()
            return head.startswith(status)

        def link_answer():
            return link_exchange(sim.env["ENGINE_PANEL_LINK"]) < 2.0

        seconds = {
            "link exchange": answered_once_accepted(link_answer, "a link exchange", 2.0, wine),
            "data request": answered_once_accepted(data_request, "a data request", 2.0, wine),
            "page": answered_once_accepted(lambda: web_request(PAGE_GET, b"HTTP/1.1 "), "GET /", 2.0, wine),
            "WebSocket": answered_once_accepted(lambda: web_request(LIVE, b"HTTP/1.1 101"), "the WebSocket", 2.0,
                                                wine),
        }
        print("output full at the start; answered in " +
              ", ".join(f"{name} {value * 1000:.1f} ms" for name, value in seconds.items()))
        expect(sim.process.poll() is None, "engine-sim with its output full", "running", sim.process.returncode)
        lines = drained(read_end, lambda got: b"tcp port: %d\n" % tcp in got, 5)
        expect(b"tcp port: %d\n" % tcp in lines, "the port line once the pipe is read", f"tcp port: {tcp}",
               lines[-200:])
    finally:
        sim.stop()
        os.close(read_end)


def quiet_connections(program, wine):
    """Quiet connections and a newcomer: answered while there is room, else
    refused at once, never left waiting."""
    rows = [
        # (descriptor limit for engine-sim, quiet connections, what the newcomer gets)
        (None, 60, "answered"),
        (None, 200, "answered"),  # beyond what Windows' select takes by default
        # 400 descriptors leave room for 192 connections beside the web server's 144 and 64 others
        (400, 192, "refused"),
    ]
    for files, quiet, outcome in rows:
        if files is not None and (wine or not shutil.which("prlimit")):
            print(f"{quiet} quiet connections under a limit of {files} files: skipped (natively, with prlimit)")
            continue
        prefix = ["prlimit", f"--nofile={files}", "--"] if files is not None else []
        sim = EngineSim(program, wine, ["--tcp", "0"], prefix=prefix)
        held = []
        try:
            port = sim.port()
            # As many devices as it takes, each holding its share.
            for index in range(quiet):
                held.append(connect_from(port, index // PER_ADDRESS))
            time.sleep(0.5)  # every one accepted
            started = time.monotonic()
            newcomer = socket.create_connection(("127.0.0.1", port), timeout=2)
            newcomer.sendall(REQUEST)
            reply = receive_reply(newcomer, 2.0)
            seconds = time.monotonic() - started
            newcomer.close()
            if outcome == "answered":
                expect(reply == REPLY, f"the newcomer after {quiet} quiet connections", REPLY, reply)
            else:
                expect(reply == b"", "the newcomer beyond the limit", "closed without a reply", reply)
                held[0].sendall(REQUEST)
                expect(receive_reply(held[0], 2.0) == REPLY, "a held connection beyond the limit", REPLY, "no reply")
            expect(seconds < 1.0, f"{outcome} after {quiet} quiet connections: seconds", "below 1", round(seconds, 3))
            print(f"{quiet} quiet connections: the newcomer {outcome} in {seconds * 1000:.1f} ms")
        finally:
            for connection in held:
                connection.close()
            sim.stop()


def web_port(sim):
    """The port of engine-sim's web server, from the lines after "tcp port"."""
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        line = sim.read_line(sim.process.stdout.fileno(), max(0.0, deadline - time.monotonic()))
        if line is None:
            break
        if line.startswith("web port: "):
            return int(line.split(": ")[1])
    raise Failure("engine-sim printed no web port")


def web_answer(port, request, index=None, limit=1.0):
    """The status line engine-sim's web server answers request with (b"" for
    none within limit), and the connection, left open."""
    client = socket.create_connection(("127.0.0.1", port), timeout=limit,
                                      source_address=(device(index) if index is not None else "127.0.0.1", 0))
    client.sendall(request)
    head = receive_until(client, limit, lambda got: b"\r\n" in got)
    return head.split(b"\r\n")[0], client


PAGE_GET = b"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n"
LIVE = (b"GET /live HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
        b"Origin: http://localhost\r\n\r\n")


def data_outcomes(port, count, first_device, limit):
    """count data connections from devices, each asking once: how many got
    the reply, how many were closed, how many neither within limit s."""
    connections = [connect_from(port, first_device + index // PER_ADDRESS) for index in range(count)]
    chooser = selectors.DefaultSelector()
    for connection in connections:
        connection.setblocking(False)
        try:
            connection.send(REQUEST)
        except OSError:
            pass
        chooser.register(connection, selectors.EVENT_READ, b"")
    answered = closed = 0
    deadline = time.monotonic() + limit
    while chooser.get_map() and time.monotonic() < deadline:
        for key, _ in chooser.select(max(0.0, deadline - time.monotonic())):
            try:
                chunk = key.fileobj.recv(64)
            except BlockingIOError:
                continue
            except ConnectionError:
                chunk = b""
            got = key.data + chunk
            if chunk and not got.endswith(b"\0"):
                chooser.modify(key.fileobj, selectors.EVENT_READ, got)
                continue
            answered += got == REPLY
            closed += not chunk
            chooser.unregister(key.fileobj)
    hung = len(chooser.get_map())
    chooser.close()
    return connections, answered, closed, hung


def servers_share_descriptors(program, wine):
    """Under a descriptor limit of 1024, each server's clients are answered
    or refused at once whatever the other server holds: with the limit
    fixed, each keeps to its part; with a higher hard limit, engine-sim
    raises its own."""
    if not shutil.which("prlimit"):
        raise CannotRun("no prlimit")
    hold_open_files(1000 + 2 * 64 + 16)
    for limit in ("1024", "1024:4096"):
        sim = EngineSim(program, wine, ["--tcp", "0", "--web", "0"], prefix=["prlimit", f"--nofile={limit}", "--"])
        held = []
        try:
            tcp = sim.port()
            web = web_port(sim)
            # The data server holds all it takes: the web server still answers at once.
            connections, answered, closed, hung = data_outcomes(tcp, 1000, 0, 2.0)
            held += connections
            print(f"limit {limit}: 1000 data clients: {answered} answered, {closed} refused, {hung} hung")
            expect(hung == 0, f"limit {limit}: data clients neither answered nor refused", 0, hung)
            for what, request in (("GET /", PAGE_GET), ("a page", LIVE)):
                started = time.monotonic()
                status, client = web_answer(web, request)
                held.append(client)
                seconds = time.monotonic() - started
                expect(status.startswith(b"HTTP/1.1 "), f"limit {limit}: {what} beside 1000 data clients",
                       "an answer", status)
                expect(seconds < 1.0, f"limit {limit}: seconds to {what}'s answer", "below 1", round(seconds, 3))
            for connection in connections:
                connection.close()
            held.clear()
            # The web server holds all it takes: every data client is answered or refused at once.
            devices = 1000 // PER_ADDRESS + 1
            for index in range(64):
                status, client = web_answer(web, LIVE, devices + index // 8)
                expect(status.startswith(b"HTTP/1.1 101"), f"limit {limit}: page {index + 1}", "101", status)
                held.append(client)
            for index in range(64):
                held.append(web_answer(web, b"GET / HTTP/1.1\r\n", devices + 8 + index // 8, 0.05)[1])
            connections, answered, closed, hung = data_outcomes(tcp, 1000, 0, 2.0)
            held += connections
            print(f"limit {limit}: with the web server full, 1000 data clients: {answered} answered, "
                  f"{closed} refused, {hung} hung")
            expect(hung == 0, f"limit {limit}: data clients beside a full web server left hanging", 0, hung)
            expect(answered >= 800, f"limit {limit}: data clients answered", "at least 800", answered)
        finally:
            for connection in held:
                connection.close()
            sim.stop()


def in_own_network():
    """Runs the rest of this process in a network namespace of its own with
    the loopback up, or raises CannotRun with the reason."""
    if os.environ.get("DATA_SERVER_E2E_NETNS") == "1":
        return
    for tool in ("unshare", "ip", "tc"):
        if not shutil.which(tool):
            raise CannotRun(f"{tool} is not installed")
    probe = subprocess.run(["unshare", "-n", "true"], capture_output=True, text=True)
    if probe.returncode != 0:
        raise CannotRun(f"no network namespace of the test's own: {probe.stderr.strip()}")
    env = dict(os.environ, DATA_SERVER_E2E_NETNS="1")
    result = subprocess.run(["unshare", "-n", sys.executable] + sys.argv, env=env)
    sys.exit(result.returncode)


def established_on(port):
    """The established TCP connections whose local port is port."""
    count = 0
    with open("/proc/net/tcp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            if int(fields[1].split(":")[1], 16) == port and fields[3] == "01":
                count += 1
    return count


def half_open_client():
    """The client of half_open, in a network namespace of its own joined to
    engine-sim's by a veth pair: told the server's port on standard input,
    it asks once, then drops everything it would send, so engine-sim hears
    nothing more from it, and holds the connection until its input ends."""
    port = int(sys.stdin.readline())
    for command in (["ip", "link", "set", "lo", "up"], ["ip", "addr", "add", "10.26.0.2/24", "dev", "vb"],
                    ["ip", "link", "set", "vb", "up"]):
        subprocess.run(command, check=True)
    client = socket.create_connection(("10.26.0.1", port), timeout=10)
    client.sendall(REQUEST)
    reply = receive_reply(client, 5.0)
    subprocess.run(["tc", "qdisc", "add", "dev", "vb", "root", "pfifo", "limit", "0"], check=True)
    print("answered" if reply == REPLY else f"no reply: {reply!r}", flush=True)
    sys.stdin.read()
    client.close()


def half_open(program, wine):
    """A client whose packets stop arriving after it connected (a panel PC
    that lost power or its network): its connection is gone within 30 s."""
    if wine:
        raise CannotRun("the namespace case runs natively")
    in_own_network()
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    sim = None
    client = subprocess.Popen(["unshare", "-n", sys.executable, os.path.abspath(__file__), "--engine-sim", program,
                               "half_open_client"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        time.sleep(0.2)  # its namespace made
        for command in (["ip", "link", "add", "va", "type", "veth", "peer", "name", "vb", "netns", str(client.pid)],
                        ["ip", "addr", "add", "10.26.0.1/24", "dev", "va"], ["ip", "link", "set", "va", "up"]):
            made = subprocess.run(command, capture_output=True, text=True)
            if made.returncode != 0:
                raise CannotRun(f"cannot join two namespaces ({' '.join(command)}): {made.stderr.strip()}")
        sim = EngineSim(program, wine, ["--tcp", "0", "--listen", "10.26.0.1"])
        port = sim.port()
        client.stdin.write(f"{port}\n")
        client.stdin.flush()
        answer = client.stdout.readline().strip()
        expect(answer == "answered", "the client's first request", "answered", answer)
        expect(established_on(port) == 1, "engine-sim's connections once the client is silent", 1,
               established_on(port))
        started = time.monotonic()
        while established_on(port) > 0 and time.monotonic() - started < 30:
            time.sleep(0.25)
        seconds = time.monotonic() - started
        expect(established_on(port) == 0, "engine-sim's side of the half-open connection after 30 s", "gone",
               "still established")
        print(f"the half-open connection was gone after {seconds:.1f} s")
    finally:
        client.stdin.close()
        client.wait(10)
        if sim is not None:
            sim.stop()


def greedy_client(program, wine):
    """A client that writes requests for 5 s and never reads: another client
    is answered within 2 s throughout, and engine-sim's memory stays bounded."""
    sim = EngineSim(program, wine, ["--tcp", "0"])
    # What engine-sim may grow by at all (under AddressSanitizer its
    # quarantine and caches come on top), and in the second half of the flood.
    bound_kib = (24 if "ASAN_OPTIONS" in os.environ else 8) * 1024
    flat_kib = 1024
    try:
        port = sim.port()
        expect_answered(port, "before the greedy client")
        time.sleep(0.5)
        baseline = sim.resident_kib()
        stop = threading.Event()
        sent = [0]
        failures = []

        def flood():
            with socket.create_connection(("127.0.0.1", port), timeout=5) as greedy:
                greedy.setblocking(False)
                burst = REQUEST * 1000
                unsent = burst
                while not stop.is_set():
                    try:
                        # Whole requests only: the rest of a partly sent burst first.
                        count = greedy.send(unsent)
                        sent[0] += count
                        unsent = unsent[count:] or burst
                    except BlockingIOError:
                        time.sleep(0.01)
                    except ConnectionError as error:
                        failures.append(error)
                        return

        flooder = threading.Thread(target=flood)
        flooder.start()
        slowest = 0.0
        largest = baseline
        halfway = None
        try:
            start = time.monotonic()
            while time.monotonic() - start < 5:
                slowest = max(slowest, expect_answered(port, "another client during the flood"))
                largest = max(largest, sim.resident_kib())
                if halfway is None and time.monotonic() - start >= 2.5:
                    halfway = largest
                time.sleep(0.1)
        finally:
            stop.set()
            flooder.join()
        expect(not failures, "the greedy client's connection", "open throughout", failures)
        print(f"greedy client sent {sent[0] / 1e6:.1f} MB of requests; slowest other reply "
              f"{slowest * 1000:.1f} ms; resident {baseline} KiB before, {halfway} KiB halfway, at most {largest} KiB")
        expect(largest - baseline <= bound_kib, "engine-sim's growth in KiB", f"at most {bound_kib}",
               largest - baseline)
        expect(largest - halfway <= flat_kib, "engine-sim's growth in the flood's second half in KiB",
               f"at most {flat_kib}", largest - halfway)
    finally:
        sim.stop()


def restart_same_port(program, wine):
    """Stopped with a client connected, then started again on its port at once."""
    first = EngineSim(program, wine, ["--tcp", "0"])
    try:
        port = first.port()
        client = socket.create_connection(("127.0.0.1", port), timeout=2)
        client.sendall(REQUEST)
        expect(receive_reply(client, 2.0) == REPLY, "the first run's reply", REPLY, "no reply")
    finally:
        first.stop()
    second = EngineSim(program, wine, ["--tcp", str(port)])
    try:
        expect(second.port() == port, "the restarted run's port", port, "another")
        expect_answered(port, "the restarted run")
    finally:
        second.stop()
        client.close()


def port_held(program, wine):
    """A port another program holds: refused at start with a clear message."""
    rows = [
        # (socket type, engine-sim's arguments for port P, the message's start)
        (socket.SOCK_STREAM, lambda p: ["--tcp", str(p)], "engine-sim: cannot listen on 127.0.0.1 port {}: "),
        (socket.SOCK_DGRAM, lambda p: ["--source", f"flightgear=127.0.0.1:{p}", "--tcp", "0"],
         "engine-sim: cannot receive FlightGear's lines on 127.0.0.1 UDP port {}: "),
    ]
    for kind, arguments, message in rows:
        with socket.socket(socket.AF_INET, kind) as holder:
            holder.bind(("127.0.0.1", 0))
            if kind == socket.SOCK_STREAM:
                holder.listen()
            port = holder.getsockname()[1]
            args = arguments(port)
            # --fixed goes with the model only.
            sim = EngineSim(program, wine, args, fixed=kind == socket.SOCK_STREAM)
            try:
                code = sim.process.wait(60)
            except subprocess.TimeoutExpired:
                raise Failure(f"engine-sim on a held port {port} did not end")
            finally:
                sim.stop()
            text = sim.error_text()
            expect(code == 1, f"engine-sim's exit code on a held port ({args})", 1, code)
            expect(message.format(port) in text, "its message", message.format(port) + "...", text.strip())
            print(f"held port: {text.strip()}")


def leading_zero_listen(program, wine):
    """--listen with leading zeros listens on the decimal address."""
    rows = [("127.000.000.010", "127.0.0.10", "127.0.0.8"), ("127.0.0.010", "127.0.0.10", "127.0.0.8")]
    for typed, meant, octal in rows:
        sim = EngineSim(program, wine, ["--tcp", "0", "--listen", typed])
        try:
            port = sim.port()
            expect_answered(port, f"--listen {typed} on {meant}", host=meant)
            try:
                socket.create_connection((octal, port), timeout=2).close()
                raise Failure(f"--listen {typed}: {octal} (its octal reading) took a connection")
            except ConnectionRefusedError:
                pass
        finally:
            sim.stop()


def link_clients(program, wine):
    """The Linux link server with more clients than it serves: one beyond
    its limit is closed at once, and with its descriptors used up it waits
    instead of spinning on the listener."""
    if wine:
        raise CannotRun("the Linux link server's case runs natively")
    if not shutil.which("prlimit"):
        raise CannotRun("prlimit is not installed")
    rows = [
        # (engine-sim's descriptor limit, clients, what the last one gets)
        (1024, 257, "closed"),   # the server's limit is 256
        (32, 40, "waits"),       # the descriptors run out first
    ]
    for files, count, outcome in rows:
        sim = EngineSim(program, wine, [], prefix=["prlimit", f"--nofile={files}", "--"])
        name = "\0" + sim.env["ENGINE_PANEL_LINK"]
        clients = []
        try:
            wait_until = time.monotonic() + 10
            while time.monotonic() < wait_until:  # serving once its listener takes connections
                try:
                    link_exchange(sim.env["ENGINE_PANEL_LINK"])
                    break
                except (ConnectionRefusedError, FileNotFoundError):
                    time.sleep(0.1)
            for _ in range(count):
                client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                client.connect(name)
                clients.append(client)
            time.sleep(0.5)
            last = clients[-1]
            last.settimeout(1.0)
            try:
                closed = last.recv(1) == b""
            except socket.timeout:
                closed = False
            if outcome == "closed":
                expect(closed, f"client {count} of a server serving 256", "closed at once", "left open")
            else:
                expect(not closed, f"client {count} with {files} descriptors", "waiting in the backlog", "closed")
                with open(f"/proc/{sim.process.pid}/stat") as stat:
                    before = sum(int(field) for field in stat.read().split()[13:15])
                time.sleep(2)
                with open(f"/proc/{sim.process.pid}/stat") as stat:
                    used = (sum(int(field) for field in stat.read().split()[13:15]) - before) / os.sysconf("SC_CLK_TCK")
                expect(used < 0.3, "engine-sim's processor seconds in 2 s with no descriptor left", "below 0.3",
                       used)
                print(f"no descriptor left: {used:.2f} processor seconds in 2 s")
        finally:
            for client in clients:
                client.close()
            sim.stop()


# The namespace case and the Linux link server's case run natively only. So
# does the full output's: under Wine a thread blocked writing to a full pipe
# holds up the web server's sockets too (the data server's select does not).
CASES = {case.__name__: case for case in (blocked_output, only_on("native")(output_full_at_start), quiet_connections, greedy_client, restart_same_port,
                                         port_held, leading_zero_listen, only_on("native")(half_open),
                                         only_on("native")(link_clients),
                                         only_on("native")(servers_share_descriptors))}
TABLES = (Table("cases", CASES, ("--engine-sim", "{engine_sim}"), "data_server."),)
# Not a case: the other end of half_open, started by it.
HELPERS = {"half_open_client": half_open_client}


def main():
    if listed(TABLES, sys.argv):
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--engine-sim", required=True)
    parser.add_argument("case", choices=sorted(CASES) + sorted(HELPERS))
    args = parser.parse_args()
    if args.case in HELPERS:
        HELPERS[args.case]()
        return 0
    return reported(args.case, lambda: CASES[args.case](os.path.abspath(args.engine_sim), args.wine))


if __name__ == "__main__":
    sys.exit(main())
