"""The card image as QEMU boots it: its boot partition read and written with
mtools at the partition's byte offset (no loop mounts), the kernel, initrd and
command line it names, and QEMU itself driven over QMP.
"""

import json
import os
import re
import signal
import socket
import subprocess
import time


class LaneError(Exception):
    pass


# MBR types of FAT partitions, and GPT's basic data and EFI system types.
FAT_TYPES = {"b", "c", "e", "ebd0a0a2-b9e5-4433-87c0-68b6b72699c7", "c12a7328-f81f-11d2-ba4b-00a0c93ec93b"}


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, timeout=300, **kwargs)
    if result.returncode != 0:
        raise LaneError(f"{' '.join(args)}: exit {result.returncode}: {result.stderr.decode(errors='replace')}")
    return result.stdout


def partitions(image):
    """(start byte, length in bytes, type) of each partition, from the table."""
    table = json.loads(run(["sfdisk", "--json", image]))["partitiontable"]
    sector = table.get("sectorsize", 512)
    return [(p["start"] * sector, p["size"] * sector, p["type"].lower()) for p in table["partitions"]]


def boot_offset(image):
    """The byte offset of the first FAT partition: the Pi firmware's."""
    for start, _, kind in partitions(image):
        if kind in FAT_TYPES:
            return start
    raise LaneError(f"{image}: no FAT partition in {partitions(image)}")


class BootPartition:
    """The FAT file system at offset in image, through mtools."""

    ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1")

    def __init__(self, image, offset):
        self.target = f"{image}@@{offset}"

    def names(self):
        listing = run(["mdir", "-b", "-i", self.target, "::"], env=self.ENV).decode()
        return [line.strip().lstrip(":/").lstrip("/") for line in listing.splitlines() if line.strip()]

    def read(self, name):
        """The file's bytes; None when it is not there."""
        result = subprocess.run(["mcopy", "-n", "-i", self.target, f"::{name}", "-"], capture_output=True,
                                timeout=300, env=self.ENV)
        return result.stdout if result.returncode == 0 else None

    def write(self, name, data, scratch):
        path = os.path.join(scratch, "upload-" + name)
        with open(path, "wb") as f:
            f.write(data)
        run(["mcopy", "-o", "-i", self.target, path, f"::{name}"], env=self.ENV)
        os.remove(path)


def with_setting(text, key, value):
    """The settings file's text with key set to value: earlier lines that set
    it dropped, the new line last, comments kept."""
    kept = [line for line in text.splitlines()
            if not re.match(rf"\s*{re.escape(key)}\s*=", line.lstrip("\ufeff"))]
    return "\n".join(kept + [f"{key}={value}"]) + "\n"


def free_port():
    """A TCP port free on 127.0.0.1 now, for QEMU to forward."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def host_key(port, limit):
    """The ED25519 host key's fingerprint that ssh-keyscan reads at
    127.0.0.1:port, tried until limit seconds have passed; None without."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        scan = subprocess.run(["ssh-keyscan", "-T", "5", "-t", "ed25519", "-p", str(port), "127.0.0.1"],
                              capture_output=True, timeout=30)
        if scan.stdout.strip():
            listed = subprocess.run(["ssh-keygen", "-lf", "-"], input=scan.stdout, capture_output=True, timeout=30)
            if listed.returncode == 0:
                return listed.stdout.decode().split()[1]
        time.sleep(3)
    return None


def firmware_files(config):
    """The kernel and initrd that config.txt names: (kernel, initrd)."""
    kernel = initrd = None
    for line in config.splitlines():
        line = line.split("#", 1)[0].strip()
        m = re.match(r"kernel\s*=\s*(\S+)$", line)
        if m and kernel is None:
            kernel = m.group(1)
        m = re.match(r"initramfs[\s=]+(\S+)", line)
        if m and initrd is None:
            initrd = m.group(1)
    if kernel is None or initrd is None:
        raise LaneError(f"config.txt names no kernel= and initramfs lines:\n{config}")
    return kernel, initrd


class Qmp:
    """QEMU's machine protocol on a Unix socket: one command at a time, its
    answer returned, events in between set aside."""

    def __init__(self, path, seconds=30):
        deadline = time.monotonic() + seconds
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.sock.settimeout(60)
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if time.monotonic() > deadline:
                    raise LaneError(f"QMP socket {path}: not within {seconds} s")
                time.sleep(0.2)
        self.buffer = b""
        self.events = []
        greeting = self._message()
        if "QMP" not in greeting:
            raise LaneError(f"QMP greeting expected, got {greeting}")
        self.command("qmp_capabilities")

    def _message(self):
        while b"\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise LaneError("QEMU closed its QMP socket")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return json.loads(line)

    def command(self, name, **arguments):
        self.sock.sendall(json.dumps({"execute": name, "arguments": arguments}).encode() + b"\n")
        while True:
            message = self._message()
            if "event" in message:
                self.events.append(message)
            elif "error" in message:
                raise LaneError(f"QMP {name}: {message['error']}")
            elif "return" in message:
                return message["return"]

    def screendump(self, path):
        """The screen as a PNG file at path."""
        self.command("screendump", filename=path, format="png")

    def close(self):
        self.sock.close()


class Machine:
    """One boot of the image in qemu-system-aarch64: virt, Cortex-A72, the
    image's own kernel and initrd, the image as its disk, virtio-gpu, and a
    network card on QEMU's user network with restrict=on: the guest reaches
    nothing, and only the guest's SSH port is forwarded, to ssh_port on the
    host's 127.0.0.1. Its serial output goes to serial_log."""

    def __init__(self, kernel, initrd, cmdline, disk, screen, folder, name, ssh_port):
        self.qmp_path = os.path.join(folder, f"{name}.qmp")
        self.serial_log = os.path.join(folder, f"{name}-serial.log")
        for path in (self.qmp_path, self.serial_log):
            if os.path.exists(path):
                os.remove(path)
        width, height = screen
        command = ["qemu-system-aarch64", "-machine", "virt", "-cpu", "cortex-a72", "-smp", "4", "-m", "2048",
                   "-kernel", kernel, "-initrd", initrd, "-append", cmdline,
                   "-drive", f"if=none,file={disk},format=raw,id=d", "-device", "virtio-blk-pci,drive=d",
                   "-device", f"virtio-gpu-pci,xres={width},yres={height}", "-display", "none",
                   "-nic", f"user,model=virtio-net-pci,restrict=on,hostfwd=tcp:127.0.0.1:{ssh_port}-:22",
                   "-serial", f"file:{self.serial_log}", "-monitor", "none", "-no-reboot",
                   "-qmp", f"unix:{self.qmp_path},server=on,wait=off"]
        self.ssh_port = ssh_port
        self.log_path = os.path.join(folder, f"{name}-qemu.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                            start_new_session=True)
        self.started = time.monotonic()
        try:
            self.qmp = Qmp(self.qmp_path)
        except Exception:
            self.pull_power()
            raise

    def alive(self):
        return self.process.poll() is None

    def ended_text(self):
        tail = open(self.serial_log, errors="replace").read()[-3000:] if os.path.exists(self.serial_log) else ""
        qemu = open(self.log_path, errors="replace").read()[-2000:]
        return f"QEMU ended with {self.process.returncode}\nQEMU: {qemu}\nserial (last lines):\n{tail}"

    def pull_power(self):
        """SIGKILL: the machine stops at once, as at the mains switch."""
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait(30)
        if getattr(self, "qmp", None):
            self.qmp.close()
            self.qmp = None
