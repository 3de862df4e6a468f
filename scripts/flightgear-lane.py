#!/usr/bin/env python3
"""The panel against FlightGear, on this machine, by hand (scripts/flightgear-demo).

FlightGear runs our test twin (engine_sim/sources/flightgear/ep-twin) inside a private Xvfb
with rendering masked off and sends the engine-panel protocol's lines over UDP
to this script, which records them and passes each on to engine-sim
--source flightgear; the panel follows engine-sim over the simulator link
inside a second private Xvfb. Through FlightGear's property server the script
starts both engines, runs them at idle, full power and cruise and shuts them
down, taking screenshots of the panel on the way and the frames of a GIF from
start to full power. Every wait has a hard time-out, and every process it
started ends with it, also on failure.
"""
import argparse
import math
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

# What FlightGear needs to start without a GPU, sound, network or dialogs,
# and to draw as little as it can.
FGFS_QUIET = [
    "--disable-sound", "--disable-terrasync", "--disable-real-weather-fetch", "--disable-splash-screen",
    "--disable-ai-traffic", "--disable-ai-models", "--disable-random-objects", "--disable-random-vegetation",
    "--disable-random-buildings", "--disable-clouds", "--disable-clouds3d", "--fog-fastest",
    "--geometry=320x240", "--max-fps=10", "--prop:/sim/rendering/shaders/quality-level=0",
    "--prop:/sim/rendering/draw-mask/terrain=false", "--prop:/sim/rendering/draw-mask/models=false",
    "--prop:/sim/rendering/draw-mask/aircraft=false", "--prop:/sim/rendering/draw-mask/clouds=false",
]
LINES_PER_SECOND = 30
ENGINES = (0, 1)
# Our test twin's figures, engine-sim's defaults.
MAX_PROP_RPM = 1200.0
RATED_TORQUE = 12000.0


class LaneError(Exception):
    pass


def free_port(kind):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, deadline_s, probe, step=0.2):
    end = time.monotonic() + deadline_s
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(step)
    raise LaneError(f"{what}: not within {deadline_s} s")


class Processes:
    """Every process the lane starts, each in a session of its own, ended
    together (children too) however the lane ends."""

    def __init__(self):
        self.running = []

    def start(self, args, log, env=None, cwd=None):
        with open(log, "wb") as out:
            p = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env,
                                 cwd=cwd, start_new_session=True)
        self.running.append(p)
        return p

    def stop(self, p, grace_s=10):
        if p.poll() is None:
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                p.wait(grace_s)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                p.wait(5)
        if p in self.running:
            self.running.remove(p)

    def stop_all(self):
        for p in reversed(list(self.running)):
            self.stop(p)


def start_xvfb(procs, log):
    read_end, write_end = os.pipe()
    p = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                          "-noreset"], pass_fds=(write_end,), stdout=open(log, "wb"), stderr=subprocess.STDOUT,
                         start_new_session=True)
    procs.running.append(p)
    os.close(write_end)
    number = b""
    end = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < end:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        raise LaneError("Xvfb did not start")
    return ":" + number.decode().strip()


class PropertyServer:
    """FlightGear's property server in its data mode: a set answers nothing,
    a get answers the bare value."""

    def __init__(self, port, deadline_s):
        def connect():
            try:
                return socket.create_connection(("127.0.0.1", port), timeout=5)
            except OSError:
                return None
        self.sock = wait_for("FlightGear's property server", deadline_s, connect, step=1)
        self.sock.settimeout(10)
        self.pending = b""
        self.sock.sendall(b"data\r\n")

    def set(self, path, value):
        self.sock.sendall(f"set {path} {value}\r\n".encode())

    def get(self, path):
        self.sock.sendall(f"get {path}\r\n".encode())
        while b"\n" not in self.pending:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise LaneError("FlightGear closed its property server")
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode(errors="replace").strip()

    def close(self):
        self.sock.close()


class Relay:
    """Receives FlightGear's datagrams, records each with its time since the
    first, and passes it on unchanged to engine-sim."""

    def __init__(self, target_port):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.settimeout(0.2)
        self.port = self.sock.getsockname()[1]
        self.target = ("127.0.0.1", target_port)
        self.out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.lock = threading.Lock()
        self.recorded = []  # (seconds since the first, datagram text)
        self.first = None
        self.last_line = None
        self.recording = True
        self.stopping = False
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stopping:
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                continue
            self.out.sendto(data, self.target)
            now = time.monotonic()
            with self.lock:
                if self.first is None:
                    self.first = now
                if self.recording:
                    self.recorded.append((now - self.first, data.decode(errors="replace")))
                self.last_line = data.decode(errors="replace").strip()

    def latest(self):
        with self.lock:
            return self.last_line

    def stop(self):
        self.stopping = True
        self.thread.join(5)
        self.sock.close()
        self.out.close()


def engine_values(line):
    """FlightGear's values per engine from a line: n1, itt_degf, rpm, torque."""
    if not line:
        return None
    fields = line.split(",")
    if len(fields) != 8:
        return None
    try:
        numbers = [float(f) for f in fields]
    except ValueError:
        return None
    return [numbers[0:4], numbers[4:8]]


def served(tcp_port):
    """The ten readings engine-sim serves right now, over its data server."""
    offsets = {"Torque1": 8232, "Torque2": 8488, "PropRPM1": 9224, "PropRPM2": 9480, "ITT1": 8248, "ITT2": 8504,
               "NH1": 8208, "NL1": 8216, "NH2": 8464, "NL2": 8472}
    values = {}
    with socket.create_connection(("127.0.0.1", tcp_port), timeout=5) as s:
        for name, offset in offsets.items():
            s.sendall(f"{offset},8,2".encode() + b"\0")
            reply = b""
            while not reply.endswith(b"\0"):
                chunk = s.recv(64)
                if not chunk:
                    raise LaneError("engine-sim closed its data server")
                reply += chunk
            values[name] = float(reply[:-1].decode().replace(",", "."))
    return values


def readouts(v, engine):
    """The texts the panel's readouts show for served values (one engine)."""
    n = str(engine + 1)
    return {
        "torque %": f"{100 * v['Torque' + n]:.1f}",
        "propeller %": f"{100 * v['PropRPM' + n]:.1f}",
        "ITT": str(math.trunc(0.357 * v['ITT' + n])),
        "NH %": f"{v['NH' + n]:.1f}",
        "NL % (needle)": f"{v['NL' + n]:.1f}",
    }


def report_state(name, relay, tcp_port, log):
    values = engine_values(relay.latest())
    now = served(tcp_port)
    lines = [f"{name}:"]
    for e in ENGINES:
        if values:
            n1, itt, rpm, torque = values[e]
            lines.append(f"  engine {e + 1} FlightGear: n1 {n1:.2f} %, itt {itt:.1f} F, propeller {rpm:.1f} rpm, "
                         f"torque {torque:.1f} ft lb")
        shown = readouts(now, e)
        lines.append("  engine %d panel: %s" % (e + 1, ", ".join(f"{k} {v}" for k, v in shown.items())))
    text = "\n".join(lines)
    print(text, flush=True)
    log.write(text + "\n")


def screenshot(display, path):
    subprocess.run(["import", "-display", display, "-window", "root", "-crop", "400x400+0+0", "+repage", path],
                   check=True, timeout=30)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", required=True, help="the native build's programs' folder")
    parser.add_argument("--aircraft-dir", required=True, help="the folder that holds ep-twin/")
    parser.add_argument("--data-dir", required=True, help="a folder with Protocol/engine-panel.xml")
    parser.add_argument("--out", required=True, help="folder for logs, screenshots and the recording")
    parser.add_argument("--gif", help="write the GIF from start to full power here")
    parser.add_argument("--record", help="copy the recording of FlightGear's lines here")
    parser.add_argument("--fg-start-timeout", type=float, default=600,
                        help="seconds FlightGear may take to get ready (the first run builds its navigation cache)")
    args = parser.parse_args()

    args.bin = os.path.abspath(args.bin)
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    fg_home = os.path.join(out, "fg-home")  # private, kept: the cache makes later starts fast
    os.makedirs(fg_home, exist_ok=True)
    frames = os.path.join(out, "frames")
    shutil.rmtree(frames, ignore_errors=True)
    os.makedirs(frames)
    panel_dir = tempfile.mkdtemp(prefix="fg-lane-panel-")
    for name in os.listdir(args.bin):
        if name.endswith((".txr", ".bmp", ".ico")):
            shutil.copy(os.path.join(args.bin, name), panel_dir)
    with open(os.path.join(panel_dir, "ZANTO.INI"), "w", newline="\r\n") as ini:
        ini.write("[WINDOW]\nX=0\nY=0\n[WINSIZE]\nWIDTH=400\nHEIGHT=400\n[WINBORDER]\nACTIVE=N\n")

    procs = Processes()
    relay = None
    props = None
    summary = open(os.path.join(out, "lane.txt"), "w")

    def on_signal(number, _frame):
        raise LaneError(f"stopped by signal {number}")
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGHUP, on_signal)

    try:
        panel_display = start_xvfb(procs, os.path.join(out, "xvfb-panel.log"))
        fg_display = start_xvfb(procs, os.path.join(out, "xvfb-fg.log"))
        env = dict(os.environ, ENGINE_PANEL_LINK=f"engine-panel-fg-lane-{os.getpid()}")

        sim_log = os.path.join(out, "engine-sim.log")
        sim = procs.start([os.path.join(args.bin, "engine-sim"), "--source", "flightgear=127.0.0.1:0",
                           "--tcp", "0"], sim_log, env=env)

        def sim_ports():
            text = open(sim_log).read()
            if sim.poll() is not None:
                raise LaneError("engine-sim ended:\n" + text)
            found = {}
            for line in text.splitlines():
                if line.startswith("flightgear port: "):
                    found["fg"] = int(line.split(": ")[1])
                if line.startswith("tcp port: "):
                    found["tcp"] = int(line.split(": ")[1])
            return found if len(found) == 2 and "exchanges:" in text else None
        ports = wait_for("engine-sim", 20, sim_ports)

        panel = procs.start([os.path.join(args.bin, "engine-panel")], os.path.join(out, "panel.log"),
                            env=dict(env, DISPLAY=panel_display), cwd=panel_dir)
        time.sleep(2)
        if panel.poll() is not None:
            raise LaneError("the panel ended: " + open(os.path.join(out, "panel.log")).read())

        relay = Relay(ports["fg"])
        # FlightGear 2020.3's property server listens on every interface,
        # whatever host it is given: it runs for the lane's few minutes only,
        # and no other server of FlightGear's (httpd) is started.
        telnet = free_port(socket.SOCK_STREAM)
        fg_env = dict(os.environ, DISPLAY=fg_display, DBUS_FATAL_WARNINGS="0", FG_HOME=fg_home)
        started = time.monotonic()
        fgfs = procs.start(["fgfs", f"--fg-aircraft={os.path.abspath(args.aircraft_dir)}", "--aircraft=ep-twin",
                            f"--data={os.path.abspath(args.data_dir)}",
                            *FGFS_QUIET, f"--telnet={telnet}",
                            f"--generic=socket,out,{LINES_PER_SECOND},127.0.0.1,{relay.port},udp,engine-panel"],
                           os.path.join(out, "fgfs.log"), env=fg_env)

        def fg_alive():
            if fgfs.poll() is not None:
                raise LaneError(f"FlightGear ended with {fgfs.returncode}; see {out}/fgfs.log")

        def ready():
            fg_alive()
            return relay.latest() is not None
        wait_for("FlightGear's first line", args.fg_start_timeout, ready, step=1)
        first_line = time.monotonic() - started

        def values_shown():
            fg_alive()
            return served(ports["tcp"])["ITT1"] > 0
        wait_for("values on the panel", 10, values_shown)
        to_values = time.monotonic() - started
        props = PropertyServer(telnet, 60)
        wait_for("/sim/fdm-initialized", 120, lambda: fg_alive() or props.get("/sim/fdm-initialized") == "true")
        fdm_ready = time.monotonic() - started
        summary.write(f"FlightGear started; first line after {first_line:.1f} s, values on the panel after "
                      f"{to_values:.1f} s, FDM ready after {fdm_ready:.1f} s\n")
        print(f"FlightGear: first line after {first_line:.1f} s, values on the panel after {to_values:.1f} s, "
              f"FDM ready after {fdm_ready:.1f} s", flush=True)
        time.sleep(2)
        screenshot(panel_display, os.path.join(out, "off.png"))
        report_state("engines off", relay, ports["tcp"], summary)

        frame_count = 0
        frame_stop = threading.Event()

        def take_frames():
            nonlocal frame_count
            while not frame_stop.is_set():
                screenshot(panel_display, os.path.join(frames, f"frame-{frame_count:03d}.png"))
                frame_count += 1
                frame_stop.wait(1.0)
        framer = threading.Thread(target=take_frames, daemon=True)
        framer.start()

        start_at = time.monotonic()
        for e in ENGINES:
            base = f"/controls/engines/engine[{e}]"
            props.set(f"{base}/condition", 0)
            props.set(f"/controls/electric/engine[{e}]/generator", "true")
            props.set(f"{base}/cutoff", "false")
            props.set(f"{base}/starter", "true")
            time.sleep(3)

        def idle():
            fg_alive()
            values = engine_values(relay.latest())
            return values and all(values[e][0] >= 61 for e in ENGINES)
        wait_for("both engines at idle", 120, idle, step=0.5)
        summary.write(f"both engines at idle {time.monotonic() - start_at:.1f} s after the first start\n")
        time.sleep(5)
        screenshot(panel_display, os.path.join(out, "idle.png"))
        report_state("idle", relay, ports["tcp"], summary)

        for e in ENGINES:
            props.set(f"/controls/engines/engine[{e}]/throttle", 1)
        power_at = time.monotonic()

        def full_power():
            fg_alive()
            values = engine_values(relay.latest())
            return values and all(values[e][0] >= 100 and values[e][2] >= 0.98 * MAX_PROP_RPM for e in ENGINES)
        wait_for("full power", 90, full_power, step=0.5)
        summary.write(f"full power {time.monotonic() - power_at:.1f} s after the throttles\n")
        time.sleep(5)
        frame_stop.set()
        framer.join(30)
        screenshot(panel_display, os.path.join(out, "full-power.png"))
        report_state("full power", relay, ports["tcp"], summary)

        for e in ENGINES:
            props.set(f"/controls/engines/engine[{e}]/throttle", 0.8)
            props.set(f"/controls/engines/engine[{e}]/propeller-pitch", 0.667)
        time.sleep(15)
        screenshot(panel_display, os.path.join(out, "cruise.png"))
        report_state("cruise", relay, ports["tcp"], summary)

        for e in ENGINES:
            props.set(f"/controls/engines/engine[{e}]/throttle", 0)
            props.set(f"/controls/engines/engine[{e}]/cutoff", "true")
        time.sleep(20)
        screenshot(panel_display, os.path.join(out, "shutdown.png"))
        report_state("shutdown", relay, ports["tcp"], summary)

        with relay.lock:
            relay.recording = False
            recorded = list(relay.recorded)
        recording = os.path.join(out, "recording.txt")
        with open(recording, "w") as f:
            f.write("# FlightGear 2020.3 with engine_sim/sources/flightgear/ep-twin, engine-panel protocol at "
                    f"{LINES_PER_SECOND} lines a second, recorded by scripts/flightgear-demo.\n"
                    "# Each line: seconds since the first datagram, a tab, the datagram as it came.\n")
            for at, data in recorded:
                f.write(f"{at:.3f}\t{data if data.endswith(chr(10)) else data + chr(10)}")
        summary.write(f"recorded {len(recorded)} lines over {recorded[-1][0]:.1f} s\n")
        if args.record:
            shutil.copy(recording, args.record)

        procs.stop(fgfs, grace_s=15)
        time.sleep(2)
        zeros = served(ports["tcp"])
        summary.write("2 s after FlightGear ended: " + ", ".join(f"{k} {v:g}" for k, v in zeros.items()) + "\n")
        screenshot(panel_display, os.path.join(out, "gone.png"))

        if args.gif:
            pictures = sorted(os.path.join(frames, f) for f in os.listdir(frames))
            subprocess.run(["convert", "-delay", "25", "-loop", "0", *pictures, "-resize", "240x240", "-colors", "64",
                            "-layers", "Optimize", args.gif], check=True, timeout=300)
        summary.close()
        print(open(os.path.join(out, "lane.txt")).read(), end="")
        print(f"Screenshots in {out}: off.png idle.png full-power.png cruise.png shutdown.png gone.png")
        return 0
    except LaneError as e:
        print(f"flightgear-demo: {e}", file=sys.stderr)
        return 1
    finally:
        if props:
            props.close()
        procs.stop_all()
        if relay:
            relay.stop()
        shutil.rmtree(panel_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
