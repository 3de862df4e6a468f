#!/usr/bin/env python3
"""The card image's kiosk launcher (pi/root/usr/lib/engine-panel-pi/kiosk) on
this machine: stand-ins for cage, cog and engine-panel-find on its PATH record
which pages it shows and feed it the finder's lines; the pages it makes of the
settings' mistakes are read back. Loopback only."""
import base64
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

PI_ROOT = Path(__file__).resolve().parents[2] / "pi/root"
LAUNCHER = PI_ROOT / "usr/lib/engine-panel-pi/kiosk"
WAITING_URL = "data:text/html;charset=utf-8;base64,"

# cog's stand-in: one line per start with the page it was given (its last
# argument); the first start ends by itself when COG_FIRST_ENDS is set. Its
# process is named for the page while it runs, and ends with its compositor.
FAKE_COG = """#!/bin/bash
echo "${@: -1}" >> "$KIOSK_TEST_DIR/cog.log"
starts=$(wc -l < "$KIOSK_TEST_DIR/cog.log")
if [ -n "${COG_FIRST_ENDS:-}" ] && [ "$starts" -eq 2 ]; then sleep 0.5; exit 1; fi
exec -a "cog-stand-in ${@: -1}" bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 0.1; done' cog "$PPID"
"""
# cage's stand-in runs its client, what follows "--", and ends when it ends;
# a TERM to itself is written down (the real one aborts on it).
FAKE_CAGE = """#!/bin/bash
trap 'echo TERM >> "$KIOSK_TEST_DIR/cage-terms.log"; exit 1' TERM
while [ "$1" != -- ]; do shift; done
shift
"$@" &
wait $!
"""
# engine-panel-find's stand-in: its arguments, then finder.lines one a second
# (all at once with FIND_AT_ONCE).
FAKE_FIND = """#!/bin/bash
echo "$*" > "$KIOSK_TEST_DIR/find.args"
while IFS= read -r line; do [ -n "${FIND_AT_ONCE:-}" ] || sleep 1; echo "$line"; done < "$KIOSK_TEST_DIR/finder.lines"
[ -n "${FIND_ENDS:-}" ] && exit 0
exec sleep 60
"""


class Kiosk:
    def __init__(self, page_env=None, finder_lines=(), mistakes=None, **environment):
        self.folder = Path(tempfile.mkdtemp(prefix="kiosk-test-"))
        self.waiting = "waiting"
        if mistakes is not None:
            (self.folder / "mistakes.txt").write_text(mistakes)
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
                   PANEL_PAGE_ENV=str(page), PANEL_MISTAKES=str(self.folder / "mistakes.txt"),
                   PANEL_WAITING_TEMPLATE=str(PI_ROOT / "usr/share/engine-panel-pi/waiting.html"), **environment)
        self.process = subprocess.Popen([str(LAUNCHER)], env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                        start_new_session=True)

    def pages(self):
        """The pages cog was given, the waiting page (a data: URL) as "waiting"."""
        return ["waiting" if page.startswith(WAITING_URL) else page
                for page in (self.folder / "cog.log").read_text().splitlines()]

    def waiting_html(self):
        """The waiting page's HTML, from the first data: URL cog was given."""
        for page in (self.folder / "cog.log").read_text().splitlines():
            if page.startswith(WAITING_URL):
                return base64.b64decode(page[len(WAITING_URL):], validate=True).decode()
        raise AssertionError(f"no waiting page among the pages cog was given: {self.pages()}")

    def wait_for_pages(self, count, limit=8.0):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline and len(self.pages()) < count and self.process.poll() is None:
            time.sleep(0.1)
        return self.pages()

    def cogs_running(self):
        """The pages of the cog stand-ins alive in the launcher's group."""
        running = []
        for stat in Path("/proc").glob("[0-9]*/stat"):
            try:
                fields = stat.read_text().rsplit(")", 1)[1].split()
                command = (stat.parent / "cmdline").read_bytes().split(b"\0")[0].decode()
            except (OSError, IndexError):
                continue
            if int(fields[2]) == self.process.pid and command.startswith("cog-stand-in "):
                running.append(command.split(" ", 1)[1])
        return running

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
            (None, ["192.0.2.7 8080"], "", ["waiting", "http://192.0.2.7:8080/"]),
            ("PANEL_SERVER=\nPANEL_SERVER_NAME=SIM-PC\nPANEL_QUERY=dials=nh&dim=30\nPANEL_DEMO=no\n",
             ["192.0.2.7 8080", "192.0.2.9 9090"], "--name SIM-PC",
             ["waiting", "http://192.0.2.7:8080/?dials=nh&dim=30", "http://192.0.2.9:9090/?dials=nh&dim=30"]),
            # What is not ADDRESS WEBPORT never becomes a page.
            ("PANEL_QUERY=layout=row\n", ["192.0.2.7 8080 extra", "$(reboot) 80", "192.0.2.8 8081"], "",
             ["waiting", "http://192.0.2.8:8081/?layout=row"]),
            # Nor what is no one machine's address, or no port.
            (None, ["999.999.999.999 99999", "1.2.3.4 0", "0.0.0.0 8080", "255.255.255.255 80", "224.0.0.251 80",
                    "192.0.2.07 80", "192.0.2.7 080", "192.0.2.7 65536", "sim-pc 8080", "192.0.2.7 8082"], "",
             ["waiting", "http://192.0.2.7:8082/"]),
        ]
        for page_env, lines, find_args, pages in cases:
            with self.subTest(page_env=page_env, lines=lines):
                kiosk = self.run_kiosk(page_env, lines)
                pages = [kiosk.waiting if p == "waiting" else p for p in pages]
                shown = kiosk.wait_for_pages(len(pages), limit=len(lines) + 6)
                time.sleep(0.5)
                self.assertEqual(pages, kiosk.pages(), f"shown so far: {shown}")
                self.assertEqual(find_args, kiosk.find_args())
                self.assertFalse((kiosk.folder / "cage-terms.log").exists(),
                                 "cage was sent TERM: only its client should be")

    def test_fixed_server_waits_until_it_answers(self):
        with socket.socket() as reserved:
            reserved.bind(("127.0.0.1", 0))
            port = reserved.getsockname()[1]
            kiosk = self.run_kiosk(f"PANEL_SERVER=127.0.0.1:{port}\nPANEL_QUERY=dials=tq\nPANEL_DEMO=no\n")
            time.sleep(3)
            self.assertEqual([kiosk.waiting], kiosk.pages(), "nothing listens yet: the waiting page stays")
            reserved.listen()
            pages = kiosk.wait_for_pages(2)
        self.assertEqual([kiosk.waiting, f"http://127.0.0.1:{port}/?dials=tq"], pages)
        self.assertIsNone(kiosk.find_args(), "a fixed server needs no finder")

    def test_a_server_of_no_address_is_refused(self):
        for server in ("999.1.1.1:8080", "0.0.0.0:8080", "sim:0", ":8080"):
            with self.subTest(server=server):
                kiosk = self.run_kiosk(f"PANEL_SERVER={server}\nPANEL_DEMO=no\n")
                try:
                    status = kiosk.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    status = None
                self.assertEqual(1, status)
                self.assertIn("page.env's server is not HOST:PORT", kiosk.stop())

    def test_cog_that_ends_is_started_again_on_its_page(self):
        kiosk = self.run_kiosk(None, ["192.0.2.7 8080"], COG_FIRST_ENDS="1")
        pages = kiosk.wait_for_pages(3)
        self.assertEqual([kiosk.waiting, "http://192.0.2.7:8080/", "http://192.0.2.7:8080/"], pages)

    def test_lines_at_once_end_on_the_last_page(self):
        # Four addresses in one burst: each show ends the cog before it, with
        # no shell signalled in between, so none is left and none hangs.
        lines = [f"192.0.2.{n} 8080" for n in range(1, 5)]
        for run in range(20):
            with self.subTest(run=run):
                kiosk = Kiosk(None, lines, FIND_AT_ONCE="1")
                try:
                    deadline = time.monotonic() + 8
                    while time.monotonic() < deadline and kiosk.cogs_running() != ["http://192.0.2.4:8080/"]:
                        time.sleep(0.1)
                    time.sleep(0.3)
                    self.assertEqual(["http://192.0.2.4:8080/"], kiosk.cogs_running(),
                                     f"pages started: {kiosk.pages()}")
                finally:
                    kiosk.stop()

    def test_mistakes_stand_before_the_panel(self):
        mistakes = ["engine-panel.txt: line 3: wifi_country UK is no ISO 3166 country code: the code is GB; ignored",
                    "engine-panel.txt: line 7: unknown key 'colour<b>'; ignored"]
        # The finder's first line comes after 1 s: the waiting page, with the
        # mistakes, stands 4 s all the same.
        kiosk = self.run_kiosk(None, ["192.0.2.7 8080"], mistakes="\n".join(mistakes) + "\n",
                               PANEL_MISTAKES_SECONDS="4")
        started = time.monotonic()
        kiosk.wait_for_pages(1)
        time.sleep(2.5)
        self.assertEqual([kiosk.waiting], kiosk.pages(), "the waiting page stands a few seconds")
        pages = kiosk.wait_for_pages(2)
        self.assertEqual([kiosk.waiting, "http://192.0.2.7:8080/"], pages)
        self.assertGreaterEqual(time.monotonic() - started, 3.0, "the panel came before the mistakes stood 4 s")
        html = kiosk.waiting_html()
        self.assertIn("<li>engine-panel.txt: line 3: wifi_country UK is no ISO 3166 country code: the code is GB;"
                      " ignored</li>", html)
        self.assertIn("<li>engine-panel.txt: line 7: unknown key &#39;colour&lt;b&gt;&#39;; ignored</li>", html)
        self.assertNotIn("<!--", html, "a marker left")

    def test_many_mistakes_are_counted(self):
        mistakes = "".join(f"engine-panel.txt: line {n}: unknown key 'k{n}'; ignored\n" for n in range(1, 31))
        kiosk = self.run_kiosk(None, [], mistakes=mistakes)
        kiosk.wait_for_pages(1)
        html = kiosk.waiting_html()
        shown = re.findall(r"<li>(.*?)</li>", html)
        self.assertEqual([f"engine-panel.txt: line {n}: unknown key &#39;k{n}&#39;; ignored" for n in range(1, 11)]
                         + ["and 20 more (journalctl -u engine-panel-settings)"], shown)

    def test_no_mistakes_no_list(self):
        kiosk = self.run_kiosk(None, ["192.0.2.7 8080"], mistakes="")
        pages = kiosk.wait_for_pages(2)
        self.assertEqual([kiosk.waiting, "http://192.0.2.7:8080/"], pages)
        self.assertNotIn("mistakes", kiosk.waiting_html().split("</style>")[1])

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
