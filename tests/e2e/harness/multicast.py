"""Multicast for the cases that need it: a network namespace of the case's
own with multicast on its loopback (nothing sent there leaves this machine),
the check that a group's datagrams come back on it, and an announcer of the
harness's own that multicasts engine-sim's announcement as engine-sim does."""

import os
import socket
import struct
import subprocess
import sys
import threading

from .checks import CannotRun

GROUP = "239.255.77.28"
PORT = 28777
# Set inside the namespace, so that the driver runs its case there.
INSIDE = "ENGINE_PANEL_E2E_IN_NAMESPACE"
SETUP = "ip link set lo up && ip link set lo multicast on && ip route add 239.0.0.0/8 dev lo"


def announcement(tcp_port, web_port, name, version="1.0.0"):
    """Our announcement, byte for byte (tag, format version 1, the two ports
    big-endian, the name and the version each after its length)."""
    name, version = name.encode(), version.encode()
    return b"EPAN\x01" + struct.pack(">HH", tcp_port, web_port) + bytes([len(name)]) + name + \
        bytes([len(version)]) + version


class Announcer:
    """Multicasts datagrams to the announcement group from source (an
    address on the namespace's loopback), each every half second, on a
    thread of its own, until stopped."""

    def __init__(self, *datagrams, source="127.0.0.1"):
        self.datagrams = datagrams
        self.sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sender.bind((source, 0))
        self.sender.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton(source))
        self.sender.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stopping.is_set():
            for d in self.datagrams:
                self.sender.sendto(d, (GROUP, PORT))
            self.stopping.wait(0.5)

    def stop(self):
        self.stopping.set()
        self.thread.join(timeout=5)
        self.sender.close()


def inside_namespace():
    return os.environ.get(INSIDE) == "1"


def rerun_in_namespace(wine):
    """Runs this driver again, with its arguments, in a network namespace of
    its own with the loopback up and multicast on it; its exit code. Under
    Wine the namespace gets a wineserver of its own: the one outside is ended
    first (no other case runs beside this one). CannotRun where no such
    namespace can be made."""
    unshare = ["unshare", "-n"] if os.geteuid() == 0 else ["unshare", "-r", "-n"]
    probe = subprocess.run(unshare + ["sh", "-c", SETUP], capture_output=True, timeout=30)
    if probe.returncode != 0:
        raise CannotRun("no network namespace with multicast on its loopback: "
                        + probe.stderr.decode(errors="replace").strip())
    if wine:
        os.environ.setdefault("WINEPREFIX", "/tmp/engine-panel-wineprefix")
        subprocess.run(["wineserver", "-k"], capture_output=True, timeout=60)
        subprocess.run(["wineserver", "-w"], capture_output=True, timeout=60)
    env = dict(os.environ, **{INSIDE: "1"})
    inner = subprocess.run(unshare + ["sh", "-c", f'{SETUP} && exec "$0" "$@"', sys.executable, *sys.argv],
                           env=env, timeout=280)
    if wine:
        subprocess.run(["wineserver", "-k"], capture_output=True, timeout=60)
    return inner.returncode


def multicast_missing(group=GROUP):
    """Why a datagram to group does not come back on this namespace's
    loopback (some kernels and sandboxes give a namespace no multicast);
    nothing when it does."""
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as listener, \
                socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
            listener.bind(("", 0))
            listener.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                                socket.inet_aton(group) + socket.inet_aton("127.0.0.1"))
            listener.settimeout(2)
            sender.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, socket.inet_aton("127.0.0.1"))
            sender.sendto(b"probe", (group, listener.getsockname()[1]))
            return None if listener.recv(16) == b"probe" else "another datagram came back"
    except OSError as error:
        return str(error)


def enter_namespace(wine):
    """For a driver's main, before its case: outside the namespace, runs the
    driver again inside one and returns that run's exit code; inside,
    nothing when a datagram to the group comes back on its loopback, else 1
    with the reason printed."""
    if not inside_namespace():
        try:
            return rerun_in_namespace(wine)
        except CannotRun as reason:
            print(f"FAILED: cannot run here: {reason}")
            return 1
    missing = multicast_missing()
    if missing is not None:
        print(f"FAILED: cannot run here: a datagram to the announcement group does not come back on this "
              f"namespace's loopback ({missing})")
        return 1
    return None
