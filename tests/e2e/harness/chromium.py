"""Headless Chromium driven over its DevTools protocol, for the page's tests
and the latency benchmark: Debian's chromium with WebGL on its software
renderer, a fresh profile in a temporary folder, nothing fetched but what it
is pointed at. Python's standard library only: the protocol's WebSocket is
spoken by the small client below.

    with Chromium(width, height) as browser:
        browser.open("http://127.0.0.1:PORT/")
        browser.evaluate("window.innerWidth")
        png = browser.screenshot()
"""

import base64
import json
import os
import socket
import struct
import subprocess
import time
import urllib.request

from .browser_common import START_LIMIT, BrowserError, BrowserProcess

# No network of its own, no first-run pages, no updates; WebGL on SwiftShader.
# Chromium's sandbox refuses to start as root, and only then is it left out.
FLAGS = ["--headless", *(["--no-sandbox"] if os.geteuid() == 0 else []), "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--disable-default-apps", "--disable-extensions", "--mute-audio", "--hide-scrollbars",
         "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--remote-debugging-address=127.0.0.1",
         "--remote-debugging-port=0"]
REPLY_LIMIT = 30


class WebSocketClient:
    """The client side of RFC 6455 as far as the DevTools protocol and the
    benchmark's pages need it: masked text messages out, unmasked messages in,
    pings answered."""

    def __init__(self, url, source=None):
        """source: the local address to connect from (a loopback address of
        its own: engine-sim gives one address a share of its pages only)."""
        rest = url.split("://", 1)[1]
        address, path = rest.split("/", 1)
        host, port = address.rsplit(":", 1)
        self.sock = socket.create_connection((host, int(port)), timeout=REPLY_LIMIT,
                                             source_address=(source, 0) if source else None)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /{path} HTTP/1.1\r\nHost: {address}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise BrowserError("the DevTools socket closed during the upgrade")
            head += chunk
        head, self.buffer = head.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise BrowserError(f"DevTools refused the upgrade: {head[:80]!r}")

    def send_text(self, text):
        self._send(0x1, text.encode())

    def _send(self, opcode, payload):
        mask = os.urandom(4)
        length = len(payload)
        if length < 126:
            header = struct.pack("!BB", 0x80 | opcode, 0x80 | length)
        elif length < 65536:
            header = struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, length)
        else:
            header = struct.pack("!BBQ", 0x80 | opcode, 0x80 | 127, length)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(header + mask + masked)

    def _read(self, count):
        while len(self.buffer) < count:
            chunk = self.sock.recv(1 << 16)
            if not chunk:
                raise BrowserError("the DevTools socket closed")
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def receive(self):
        """The next whole message's payload."""
        message = b""
        while True:
            first, second = self._read(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack("!H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack("!Q", self._read(8))[0]
            payload = self._read(length)
            opcode = first & 0x0F
            if opcode == 0x8:
                raise BrowserError("DevTools closed the connection")
            if opcode == 0x9:
                self._send(0xA, payload)
                continue
            if opcode == 0xA:
                continue
            message += payload
            if first & 0x80:
                return message

    def close(self):
        self.sock.close()


class Chromium(BrowserProcess):
    """A headless Chromium with one page of width x height CSS pixels;
    flags are further command-line flags."""

    def __init__(self, width, height, flags=()):
        self.width = width
        self.height = height
        self.start("page-chromium-", "chromium.log", lambda folder: [
            "chromium", *FLAGS, *flags, f"--user-data-dir={folder}", f"--window-size={width},{height}",
            "about:blank"])
        self.next_id = 0
        self.events = []
        self.socket = None
        try:
            self.socket = WebSocketClient(self._page_socket_url())
            self.call("Runtime.enable")
            # The browser's own messages (WebGL's among them) come as log entries.
            self.call("Log.enable")
            self.call("Page.enable")
            self.resize(width, height)
        except Exception:
            self.close()
            raise

    def _page_socket_url(self):
        def page():
            port = self.port_file("DevToolsActivePort")
            if port is None:
                return None
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=5) as reply:
                    targets = json.load(reply)
            except OSError:
                return None
            pages = [t for t in targets if t.get("type") == "page"]
            return pages[0]["webSocketDebuggerUrl"] if pages else None

        return self.wait_started("chromium", "DevTools page", page)

    def call(self, method, params=None):
        self.next_id += 1
        wanted = self.next_id
        self.socket.send_text(json.dumps({"id": wanted, "method": method, "params": params or {}}))
        while True:
            message = json.loads(self.socket.receive())
            if message.get("id") == wanted:
                if "error" in message:
                    raise BrowserError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def open(self, url):
        self.call("Page.navigate", {"url": url})

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (awaited when a promise)."""
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def resize(self, width, height):
        """Makes the page width x height CSS pixels, the screenshot's pixels
        whatever the window's frame; returns the page's size once laid out."""
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        deadline = time.monotonic() + REPLY_LIMIT
        while (size := self.evaluate("[innerWidth, innerHeight]")) != [width, height]:
            if time.monotonic() > deadline:
                raise BrowserError(f"the page is {size}, not {width} x {height}")
            time.sleep(0.05)
        return size

    def screenshot(self):
        """The page as PNG bytes."""
        result = self.call("Page.captureScreenshot", {"format": "png"})
        return base64.b64decode(result["data"])

    def console(self):
        """(level, text) of each message in the page's console so far:
        exceptions as errors, the browser's own messages and the page's."""
        self.evaluate("0")  # a round trip, which takes in the events sent before its answer
        found = []
        for event in self.events:
            params = event["params"]
            if event["method"] == "Runtime.exceptionThrown":
                found.append(("error", str(params["exceptionDetails"].get("exception", {}).get("description"))))
            elif event["method"] == "Runtime.consoleAPICalled":
                found.append((params["type"], " ".join(str(a.get("value", a.get("description")))
                                                       for a in params["args"])))
            elif event["method"] == "Log.entryAdded":
                found.append((params["entry"]["level"], params["entry"]["text"]))
        return found

    def close(self):
        if self.socket is not None:
            self.socket.close()
        super().close()


def png_to_rgb(png):
    """A PNG's pixels as 8-bit RGB bytes, top row first (as ImageMagick's rgb:-)."""
    result = subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, capture_output=True,
                            timeout=30)
    if result.returncode != 0:
        raise BrowserError(f"convert: {result.stderr.decode(errors='replace')}")
    return result.stdout


def main():
    """python3 -m harness.chromium URL WIDTH HEIGHT FILE.png (from tests/e2e):
    the page once it has drawn the readings it was sent (the demo's and the
    README's screenshot)."""
    import sys
    url, width, height, path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    with Chromium(width, height) as browser:
        browser.open(url)
        deadline = time.monotonic() + START_LIMIT
        while not browser.evaluate("window.panelTimes !== undefined && panelTimes.drawn > 0 "
                                   "&& panelTimes.frames > 0"):
            if time.monotonic() > deadline:
                raise BrowserError(f"the page drew no readings within {START_LIMIT} s")
            time.sleep(0.1)
        with open(path, "wb") as f:
            f.write(browser.screenshot())


if __name__ == "__main__":
    main()
