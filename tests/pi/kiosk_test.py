#!/usr/bin/env python3
"""The card image's kiosk launcher (pi/root/usr/lib/engine-panel-pi/kiosk) on
this machine: stand-ins for cage, cog and engine-panel-find on its PATH record
which pages it shows and feed it the finder's lines. Loopback only."""
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

LAUNCHER = Path(__file__).resolve().parents[2] / "pi/root/usr/lib/engine-panel-pi/kiosk"
WAITING = "file:///usr/share/engine-panel-pi/waiting.html"

# cog's stand-in: one line per start with the page it was given (its last
# argument); the first start ends by itself when COG_FIRST_ENDS is set.
FAKE_COG = """#!/bin/bash
echo "${@: -1}" >> "$KIOSK_TEST_DIR/cog.log"
starts=$(wc -l < "$KIOSK_TEST_DIR/cog.log")
if [ -n "${COG_FIRST_ENDS:-}" ] && [ "$starts" -eq 2 ]; then sleep 0.5; exit 1; fi
exec sleep 60
"""
# cage's stand-in runs its client, what follows "--".
FAKE_CAGE = """#!/bin/bash
while [ "$1" != -- ]; do shift; done
shift
exec "$@"
"""
# engine-panel-find's stand-in: its arguments, then finder.lines one a second.
FAKE_FIND = """#!/bin/bash
echo "$*" > "$KIOSK_TEST_DIR/find.args"
while IFS= read -r line; do sleep 1; echo "$line"; done < "$KIOSK_TEST_DIR/finder.lines"
[ -n "${FIND_ENDS:-}" ] && exit 0
exec sleep 60
"""


class Kiosk:
    def __init__(self, page_env=None, finder_lines=(), **environment):
        self.folder = Path(tempfile.mkdtemp(prefix="kiosk-test-"))
        for name, text in (("cog", FAKE_COG), ("cage", FAKE_CAGE), ("engine-panel-find", FAKE_FIND)):
            path = self.folder / name
            path.write_text(text)
            path.chmod(0o755)
        (self.folder / "finder.lines").write_text("".join(line + "\n" for line in finder_lines))
        (self.folder / "cog.log").write_text("")
        page = self.folder / "page.env"
        if page_env is not None:
            page.write_text(page_env)
        env = dict(os.environ, PATH=f"{self.folder}:{os.environ['PATH']}", KIOSK_TEST_DIR=str(self.folder),
                   PANEL_PAGE_ENV=str(page), **environment)
        self.process = subprocess.Popen([str(LAUNCHER)], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                        start_new_session=True)

    def pages(self):
        return (self.folder / "cog.log").read_text().splitlines()

    def wait_for_pages(self, count, limit=8.0):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline and len(self.pages()) < count and self.process.poll() is None:
            time.sleep(0.1)
        return self.pages()

    def find_args(self):
        path = self.folder / "find.args"
        return path.read_text().strip() if path.exists() else None

    # Ends the launcher and what it started (its own process group).
    def stop(self):
        try:
            os.killpg(self.process.pid, 15)
        except ProcessLookupError:
            pass
        output, _ = self.process.communicate(timeout=5)
        return output


class KioskTest(unittest.TestCase):
    def run_kiosk(self, *args, **kwargs):
        kiosk = Kiosk(*args, **kwargs)
        self.addCleanup(kiosk.stop)
        return kiosk

    def test_follows_the_finder(self):
        cases = [
            # (what page.env holds, what the finder says, the finder's arguments, the pages shown)
            (None, ["192.0.2.7 8080"], "", [WAITING, "http://192.0.2.7:8080/"]),
            ("PANEL_SERVER=\nPANEL_SERVER_NAME=SIM-PC\nPANEL_QUERY=dials=nh&dim=30\nPANEL_DEMO=no\n",
             ["192.0.2.7 8080", "192.0.2.9 9090"], "--name SIM-PC",
             [WAITING, "http://192.0.2.7:8080/?dials=nh&dim=30", "http://192.0.2.9:9090/?dials=nh&dim=30"]),
            # What is not ADDRESS WEBPORT never becomes a page.
            ("PANEL_QUERY=layout=row\n", ["192.0.2.7 8080 extra", "$(reboot) 80", "192.0.2.8 8081"], "",
             [WAITING, "http://192.0.2.8:8081/?layout=row"]),
        ]
        for page_env, lines, find_args, pages in cases:
            with self.subTest(page_env=page_env, lines=lines):
                kiosk = self.run_kiosk(page_env, lines)
                shown = kiosk.wait_for_pages(len(pages), limit=len(lines) + 6)
                time.sleep(0.5)
                self.assertEqual(pages, kiosk.pages(), f"shown so far: {shown}")
                self.assertEqual(find_args, kiosk.find_args())

    def test_fixed_server_waits_until_it_answers(self):
        with socket.socket() as reserved:
            reserved.bind(("127.0.0.1", 0))
            port = reserved.getsockname()[1]
            kiosk = self.run_kiosk(f"PANEL_SERVER=127.0.0.1:{port}\nPANEL_QUERY=dials=tq\nPANEL_DEMO=no\n")
            time.sleep(3)
            self.assertEqual([WAITING], kiosk.pages(), "nothing listens yet: the waiting page stays")
            reserved.listen()
            pages = kiosk.wait_for_pages(2)
        self.assertEqual([WAITING, f"http://127.0.0.1:{port}/?dials=tq"], pages)
        self.assertIsNone(kiosk.find_args(), "a fixed server needs no finder")

    def test_cog_that_ends_is_started_again_on_its_page(self):
        kiosk = self.run_kiosk(None, ["192.0.2.7 8080"], COG_FIRST_ENDS="1")
        pages = kiosk.wait_for_pages(3)
        self.assertEqual([WAITING, "http://192.0.2.7:8080/", "http://192.0.2.7:8080/"], pages)

    def test_ends_when_the_finder_ends(self):
        kiosk = self.run_kiosk(None, ["192.0.2.7 8080"], FIND_ENDS="1")
        try:
            status = kiosk.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            status = None
        self.assertEqual(1, status, "the service starts it again, finder and all")
        self.assertIn("engine-panel-find ended", kiosk.stop())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:], verbosity=2)
