"""The programs a case starts, each in a session (and process group) of its
own, so that what it started in turn ends with it.
"""

import fcntl
import os
import signal
import subprocess
import time


def wait_or_kill(process, seconds=10):
    """Waits for process to end after it was asked to; after seconds its
    whole group is killed."""
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(timeout=seconds)


# Linux's fcntl for a pipe's capacity (Python's fcntl names it from 3.10 on).
F_SETPIPE_SZ = 1031


def full_pipe():
    """(read end, write end) of a pipe of one page, already full: a program
    given the write end as its standard output waits at its first write
    until the read end is read."""
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, F_SETPIPE_SZ, 4096)
    os.set_blocking(write_end, False)
    try:
        while True:
            os.write(write_end, b"x" * 512)
    except BlockingIOError:
        pass
    os.set_blocking(write_end, True)
    return read_end, write_end


def drained(read_end, until, seconds):
    """What the pipe's read end gives within seconds, read until until(bytes so far)."""
    os.set_blocking(read_end, False)
    got = b""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and not until(got):
        try:
            chunk = os.read(read_end, 65536)
        except BlockingIOError:
            time.sleep(0.05)
            continue
        if not chunk:
            break
        got += chunk
    return got
