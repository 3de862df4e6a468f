"""The programs a case starts, each in a session (and process group) of its
own, so that what it started in turn ends with it.
"""

import os
import signal
import subprocess


def wait_or_kill(process, seconds=10):
    """Waits for process to end after it was asked to; after seconds its
    whole group is killed."""
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(timeout=seconds)
