#!/usr/bin/env python3
"""The web page's latency, by hand (bench/page-bench runs it in a private
Xvfb): from a value changed at the source to the first WebSocket message that
carries it, and to the first page frame that draws it (timed inside the page),
beside the native panel in network mode on the same machine (to the first
data-server reply that carries it, seen by a relay between panel and server).
Median and 99th percentile of each, and the ratios; then engine-sim's CPU with
64 pages connected. Then the page's main-thread time per second in Chromium
at 800 x 1280 with the CPU slowed four times (a cheap phone's), with steady
values and with the scenario's, for this build's page and, with --before-page,
for another build's web folder beside it.

The source is X-Plane, played by this script over X-Plane's UDP interface
(engine-sim --source xplane), so that the moment of the change is known.
With --delay-ms D the whole run repeats inside a network namespace of its own
whose loopback delays every packet by D ms (tc netem), as a tablet on Wi-Fi
sees; where the kernel has no netem, the pages and the native panel reach
engine-sim through a relay of this script's that holds every chunk D ms each
way instead, and the report says which.

    page_bench.py --build FOLDER [--samples N] [--delay-ms D] [--before-page WEB_FOLDER]
                  [--load-only]
"""

import argparse
import os
import queue
import select
import shutil
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness as e2e  # noqa: E402
from harness import FIXED, EngineSim  # noqa: E402
from harness.chromium import Chromium, WebSocketClient  # noqa: E402

TORQUE_MAX = 1000.0
# Subscription indices engine-sim gives X-Plane's datarefs: torque 1 first, the
# torque scale eleventh.
TORQUE1, TORQUE_MAX_INDEX, DATAREF_COUNT = 0, 10, 12
TORQUE1_OFFSET = b"8232,"
PAGES = 64


class XPlane:
    """Answers engine-sim's subscriptions 30 times a second with the current
    values, and at once when a value changes."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.port = self.sock.getsockname()[1]
        self.values = [0.0] * DATAREF_COUNT
        self.values[TORQUE_MAX_INDEX] = TORQUE_MAX
        self.subscriber = None
        self.lock = threading.Lock()
        self.stopping = False
        threading.Thread(target=self.serve, daemon=True).start()

    def answer(self):
        with self.lock:
            if self.subscriber:
                pairs = b"".join(struct.pack("<if", i, v) for i, v in enumerate(self.values))
                self.sock.sendto(b"RREF," + pairs, self.subscriber)

    def serve(self):
        while not self.stopping:
            if select.select([self.sock], [], [], 1 / 30)[0]:
                data, address = self.sock.recvfrom(2048)
                if data.startswith(b"RREF\0"):
                    self.subscriber = address
            self.answer()

    def set_torque(self, newton_metres):
        with self.lock:
            self.values[TORQUE1] = newton_metres
        self.answer()


class Relay:
    """A TCP relay between the native panel and engine-sim's data server that
    notes when each reply to a torque-1 request passes, with its text."""

    def __init__(self, server_port):
        self.server_port = server_port
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.replies = []  # (time, text) of torque-1 replies
        self.requests = 0
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        panel, _ = self.listener.accept()
        server = socket.create_connection(("127.0.0.1", self.server_port))
        for s in (panel, server):
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        asked, pending_request, pending_reply = [], b"", b""
        while True:
            readable = select.select([panel, server], [], [])[0]
            for s in readable:
                try:
                    data = s.recv(65536)
                except OSError:
                    return
                if not data:
                    return
                (server if s is panel else panel).sendall(data)
                if s is panel:
                    pending_request += data
                    *requests, pending_request = pending_request.split(b"\0")
                    asked += [r.startswith(TORQUE1_OFFSET) for r in requests]
                    self.requests += len(requests)
                else:
                    pending_reply += data
                    *replies, pending_reply = pending_reply.split(b"\0")
                    now = time.time()
                    for reply in replies:
                        if asked.pop(0):
                            self.replies.append((now, reply.decode()))


class DelayedLoopback:
    """Listens on a port of its own and passes each connection's bytes to and
    from target_port, every chunk held delay seconds in either direction: the
    delay netem would give, where the kernel has no netem."""

    def __init__(self, target_port, delay):
        self.target_port, self.delay = target_port, delay
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(PAGES + 8)
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            near, _ = self.listener.accept()
            far = socket.create_connection(("127.0.0.1", self.target_port))
            for s in (near, far):
                s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.pipe(near, far)
            self.pipe(far, near)

    def pipe(self, source, sink):
        held = queue.Queue()

        def read():
            data = b"-"
            while data:
                try:
                    data = source.recv(65536)
                except OSError:
                    data = b""
                held.put((time.monotonic() + self.delay, data))

        def write():
            while True:
                due, data = held.get()
                time.sleep(max(0.0, due - time.monotonic()))
                try:
                    if not data:
                        sink.shutdown(socket.SHUT_WR)
                        return
                    sink.sendall(data)
                except OSError:
                    return

        threading.Thread(target=read, daemon=True).start()
        threading.Thread(target=write, daemon=True).start()


def percentiles(samples):
    ordered = sorted(samples)
    return statistics.median(ordered), ordered[min(len(ordered) - 1, int(len(ordered) * 0.99))]


def first_port(sim, label):
    e2e.wait_for(f"engine-sim's {label}", lambda: f"{label}: " in sim.output(), 10)
    line = next(line for line in sim.output().splitlines() if line.startswith(f"{label}: "))
    return int(line.split(": ")[1])


def page_socket(port, index=0):
    # Eight pages a loopback address: engine-sim lets one device hold no more.
    client = WebSocketClient(f"ws://127.0.0.1:{port}/live", f"127.0.0.{2 + index // 8}")
    client.sock.settimeout(5)
    return client


def measure(programs, samples, label, delay=0.0, page=None):
    """The latencies and frame rates; page: another web folder for engine-sim
    to serve than the build's."""
    folder = tempfile.mkdtemp(prefix="page-bench-")
    program = page_beside(programs, page, os.path.join(folder, "page")) if page else \
        os.path.join(programs, "engine-sim")
    xplane = XPlane()
    sim = EngineSim(program, folder, False, f"page-bench-{os.getpid()}",
                    ["--source", f"xplane=127.0.0.1:{xplane.port}", "--web", "0", "--tcp", "0",
                     "--separator", "."])
    panel = None
    try:
        web_port, tcp_port = first_port(sim, "web port"), first_port(sim, "tcp port")
        if delay:
            web_port, tcp_port = DelayedLoopback(web_port, delay).port, DelayedLoopback(tcp_port, delay).port
        relay = Relay(tcp_port)
        settings = f"[LAN]\r\nUSELAN=Y\r\nZANTOSERVER=127.0.0.1\r\nZANTOPORT={relay.port}\r\n".encode() + \
            e2e.settings_text(60, 60, 400, 800, "N").encode()
        e2e.prepare_with_pictures(folder, settings, programs)
        panel = e2e.Panel(os.path.join(programs, "engine-panel"), folder, False)
        client = page_socket(web_port)
        client.receive()
        with Chromium(400, 800) as browser:
            browser.open(f"http://127.0.0.1:{web_port}/")
            e2e.wait_for("the page's first frame", lambda: browser.evaluate(
                "window.panelTimes !== undefined && panelTimes.drawn > 0"), 30)
            e2e.wait_for("the native panel's requests", lambda: relay.requests > 20, 30)
            to_message, to_frame, to_reply = [], [], []
            frames_before, requests_before, started = browser.evaluate("panelTimes.frames"), relay.requests, \
                time.time()
            for i in range(samples):
                torque = 100.0 + (i % 700)
                want = torque / TORQUE_MAX
                replies_before = len(relay.replies)
                changed = time.time()
                xplane.set_torque(torque)
                while True:
                    message = client.receive()
                    if len(message) == 80 and abs(struct.unpack("<10d", message)[0] - want) < 1e-6:
                        to_message.append((time.time() - changed) * 1000)
                        break
                reply = e2e.wait_for("the native panel's reply with the value", lambda: next(
                    (t for t, r in relay.replies[replies_before:] if abs(float(r) - want) < 1e-6), None), 10)
                to_reply.append((reply - changed) * 1000)
                drawn = e2e.wait_for("the page's frame with the value", lambda: browser.evaluate(
                    f"panelTimes.received >= {changed * 1000} && panelTimes.drawn >= panelTimes.received "
                    "? panelTimes.drawn : 0"), 10)
                to_frame.append(drawn - changed * 1000)
            elapsed = time.time() - started
            page_fps = (browser.evaluate("panelTimes.frames") - frames_before) / elapsed
            native_fps = (relay.requests - requests_before) / 10 / elapsed
        client.close()
        cpu = cpu_with_pages(sim, web_port, xplane)
    finally:
        xplane.stopping = True
        if panel:
            panel.stop()
        sim.stop()
    report(label, to_message, to_frame, to_reply, page_fps, native_fps, cpu)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_with_pages(sim, port, xplane, seconds=10):
    """engine-sim's share of one core while the values change 30 times a
    second: without pages, and with 64 pages reading every message."""
    def share():
        before, start = cpu_seconds(sim.process.pid), time.time()
        while time.time() - start < seconds:
            xplane.set_torque(100.0 + (time.time() * 30) % 700)
            time.sleep(1 / 30)
        return (cpu_seconds(sim.process.pid) - before) / (time.time() - start)

    idle = share()
    clients = [page_socket(port, index) for index in range(PAGES)]
    stop = threading.Event()

    def read(client):
        while not stop.is_set():
            try:
                client.receive()
            except OSError:
                pass

    for client in clients:
        threading.Thread(target=read, args=(client,), daemon=True).start()
    loaded = share()
    stop.set()
    for client in clients:
        client.close()
    return idle, loaded


def report(label, to_message, to_frame, to_reply, page_fps, native_fps, cpu):
    m50, m99 = percentiles(to_message)
    f50, f99 = percentiles(to_frame)
    r50, r99 = percentiles(to_reply)
    print(f"== {label}: {len(to_message)} changes, ms (median / 99th percentile)")
    print(f"  to the page's WebSocket message   {m50:7.2f} / {m99:7.2f}")
    print(f"  to the page's frame drawing it    {f50:7.2f} / {f99:7.2f}")
    print(f"  to the native panel's reply       {r50:7.2f} / {r99:7.2f}")
    print(f"  ratio message / native reply      {m50 / r50:7.2f} / {m99 / r99:7.2f}")
    print(f"  ratio page frame / native reply   {f50 / r50:7.2f} / {f99 / r99:7.2f}")
    print(f"  frames per second: page {page_fps:.1f} drawn (headless Chromium), native panel {native_fps:.1f}")
    print(f"  engine-sim's CPU: {cpu[0] * 100:.1f} % of a core without pages, {cpu[1] * 100:.1f} % with "
          f"{PAGES} pages")


LOAD_SIZE = (800, 1280)
LOAD_SECONDS = 10
THROTTLING = 4


def page_beside(programs, page, folder):
    """engine-sim of the programs' folder copied into folder with page (a web folder) beside
    it, where it serves the page from; its path."""
    os.makedirs(folder, exist_ok=True)
    program = os.path.join(folder, "engine-sim")
    shutil.copy2(os.path.join(programs, "engine-sim"), program)
    shutil.copytree(page, os.path.join(folder, "web"))
    return program


def main_thread_load(programs, page, label):
    """The page's main-thread time (ms per second) over LOAD_SECONDS with the
    CPU slowed THROTTLING times: steady values, then the scenario's."""
    folder = tempfile.mkdtemp(prefix="page-bench-load-")
    program = page_beside(programs, page, folder)
    results = []
    for values, args in (("steady values", ["--fixed", FIXED]), ("the scenario", [])):
        sim = EngineSim(program, folder, False, f"page-bench-load-{os.getpid()}", [*args, "--web", "0"])
        try:
            port = first_port(sim, "web port")
            with Chromium(*LOAD_SIZE) as browser:
                browser.call("Emulation.setCPUThrottlingRate", {"rate": THROTTLING})
                browser.call("Performance.enable")
                browser.open(f"http://127.0.0.1:{port}/")
                e2e.wait_for("the page's first frame", lambda: browser.evaluate(
                    "window.panelTimes !== undefined && panelTimes.drawn > 0"), 60)
                time.sleep(2)

                def sample():
                    metrics = {m["name"]: m["value"] for m in browser.call("Performance.getMetrics")["metrics"]}
                    return metrics["Timestamp"], metrics["TaskDuration"], browser.evaluate("panelTimes.frames")

                start = sample()
                time.sleep(LOAD_SECONDS)
                end = sample()
                seconds = end[0] - start[0]
                results.append((values, (end[1] - start[1]) / seconds * 1000, (end[2] - start[2]) / seconds))
        finally:
            sim.stop()
    shutil.rmtree(folder, ignore_errors=True)
    print(f"== main thread, {label}: {LOAD_SIZE[0]} x {LOAD_SIZE[1]}, CPU slowed {THROTTLING} x")
    for values, busy, frames in results:
        print(f"  {values:14} {busy:7.1f} ms per second ({busy / 10:.1f} %), {frames:.1f} frames drawn per second")


def in_delayed_namespace(args):
    """Runs this script again inside a network namespace of its own with a
    delayed loopback; False (with the reason printed) where that cannot be."""
    setup = f"ip link set lo up && tc qdisc add dev lo root netem delay {args.delay_ms}ms"
    probe = subprocess.run(["unshare", "-n", "sh", "-c", setup], capture_output=True, text=True)
    if probe.returncode != 0:
        print(f"== no delayed loopback here ({probe.stderr.strip()}): a delaying relay instead")
        return False
    command = [sys.executable, os.path.abspath(__file__), "--build", args.build, "--samples", str(args.samples),
               "--inside-delay", str(args.delay_ms)]
    subprocess.run(["unshare", "-n", "sh", "-c", setup + ' && exec "$@"', "sh", *command], check=True)
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--samples", type=int, default=300)
    parser.add_argument("--delay-ms", type=int)
    parser.add_argument("--before-page", help="another build's web folder, measured beside this one's")
    parser.add_argument("--load-only", action="store_true", help="only the main thread's time")
    parser.add_argument("--inside-delay", type=int, help=argparse.SUPPRESS)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)  # the panel runs in a folder of its own
    programs = e2e.bin_folder(args.build)
    if args.inside_delay:
        measure(programs, args.samples, f"{args.inside_delay} ms each way on the loopback")
        return 0
    if args.before_page:
        main_thread_load(programs, args.before_page, f"the page of {args.before_page}")
    main_thread_load(programs, os.path.join(programs, "web"), "this build's page")
    if args.load_only:
        return 0
    if args.before_page:
        measure(programs, args.samples, f"loopback, the page of {args.before_page}", page=args.before_page)
    measure(programs, args.samples, "loopback")
    if args.delay_ms and not in_delayed_namespace(args):
        measure(programs, args.samples, f"{args.delay_ms} ms each way through the relay", args.delay_ms / 1000)
    return 0


if __name__ == "__main__":
    sys.exit(main())
