"""What the page's browser drivers share."""

import os
import shutil
import subprocess
import tempfile
import time

from .processes import wait_or_kill

# How long a browser may take to start and answer its automation.
START_LIMIT = 30


class BrowserError(Exception):
    pass


def fit_page(set_window, page_size, width, height, frame, tries=4):
    """Sizes a window (set_window(width, height), its outer size) so that its
    page (page_size(): [width, height] in CSS pixels) is width x height, or
    as near as the browser lets it: some keep a smallest width, cog its own
    size. frame is what the window adds to the page in each direction, as
    far as known ([0, 0] at first), kept up to date for the next call: a
    known frame saves a resize or two, each waiting for the window manager.
    Returns the page's size."""
    wanted = [width, height]
    outer = [wanted[i] + frame[i] for i in range(2)]
    last = None
    for _ in range(tries):
        set_window(*outer)
        size = page_size()
        for i in range(2):
            if size[i] == wanted[i]:
                frame[i] = outer[i] - size[i]
        if size in (wanted, last):
            return size
        last = size
        outer = [max(1, outer[i] + wanted[i] - size[i]) for i in range(2)]
    return last


class BrowserProcess:
    """A browser (or its driver) run from a temporary folder of its own,
    its output in a file there; close() ends it and removes the folder."""

    def start(self, prefix, log_name, command):
        """Makes the folder; command(folder) is the command line."""
        self.folder = tempfile.mkdtemp(prefix=prefix)
        self.log_path = os.path.join(self.folder, log_name)
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(command(self.folder), stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True)

    def wait_started(self, name, what, attempt):
        """Calls attempt() every 0.1 s until it returns something but None,
        and returns that; raises BrowserError when the program name ends
        first, or with what was awaited after START_LIMIT seconds."""
        deadline = time.monotonic() + START_LIMIT
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise BrowserError(f"{name} ended with {self.process.returncode}: {self.output()[-2000:]}")
            found = attempt()
            if found is not None:
                return found
            time.sleep(0.1)
        raise BrowserError(f"no {what} within {START_LIMIT} s: {self.output()[-2000:]}")

    def port_file(self, name):
        """The first word of the file name the browser writes into its
        folder (the port its automation listens on), or None before it has."""
        path = os.path.join(self.folder, name)
        words = open(path).read().split() if os.path.exists(path) else []
        return words[0] if words else None

    def output(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            wait_or_kill(self.process)
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
