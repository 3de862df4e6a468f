"""Firefox driven over Marionette, its own automation protocol: JSON
messages, each sent as its length in decimal, a colon and the text, on a TCP
port Firefox picks and writes into its profile. Python's standard library
only. Firefox needs a display (headless it has no WebGL here) and a window
manager (without one, each window resize waits about 5 s for an answer that
never comes); a fresh profile in a temporary folder, nothing fetched but what
it is pointed at.

    with Firefox(width, height) as browser:
        browser.open("http://127.0.0.1:PORT/")
        browser.evaluate("window.innerWidth")
        png = browser.screenshot()
"""

import base64
import json
import os
import socket

from .browser_common import BrowserError, BrowserProcess, fit_page

REPLY_LIMIT = 30

# A port where nothing listens: every connection but to 127.0.0.1 goes to
# that proxy and fails, so nothing leaves the machine whatever Firefox starts.
PREFS = {
    "marionette.port": 0,
    "network.proxy.type": 1,
    "network.proxy.http": "127.0.0.1",
    "network.proxy.http_port": 9,
    "network.proxy.ssl": "127.0.0.1",
    "network.proxy.ssl_port": 9,
    "network.proxy.socks": "127.0.0.1",
    "network.proxy.socks_port": 9,
    "network.proxy.socks_remote_dns": True,
    "network.proxy.no_proxies_on": "127.0.0.1",
    "network.trr.mode": 5,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
    "network.http.http3.enable": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "app.update.disabledForTesting": True,
    "app.normandy.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.newtabpage.enabled": False,
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.server": "",
    "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.blocklist.enabled": False,
    "services.settings.server": "",
    "dom.push.connection.enabled": False,
    "media.gmp-manager.updateEnabled": False,
    # WebGL as on a machine without a GPU: Mesa's software renderer.
    "webgl.force-enabled": True,
}

# The messages of the page's window in Firefox's console (WebGL's warnings
# among them, which no content script sees), run in the browser's own context.
CONSOLE_SCRIPT = """
return Services.console.getMessageArray().filter(m => m instanceof Ci.nsIScriptError)
  .map(m => [m.flags & Ci.nsIScriptError.warningFlag ? "warning" : "error", m.category, m.errorMessage]);
"""


class Firefox(BrowserProcess):
    """Firefox with one window whose page is width x height CSS pixels, or
    as near as Firefox lets it."""

    def __init__(self, width, height):
        self.start("page-firefox-", "firefox.log", self._command)
        self.sock = None
        self.frame = [0, 0]
        self.buffer = b""
        self.next_id = 0
        try:
            self._connect()
            self.call("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": False}}})
            self.resize(width, height)
        except Exception:
            self.close()
            raise

    @staticmethod
    def _command(profile):
        """Writes the profile's settings; the command line."""
        with open(os.path.join(profile, "user.js"), "w") as f:
            for name, value in PREFS.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        # The browser's own context (for its console) is open to Marionette only when asked for.
        return ["firefox-esr", "--marionette", "--remote-allow-system-access", "--no-remote", "--new-instance",
                "--profile", profile, "about:blank"]

    def _connect(self):
        port = self.wait_started("firefox", "Marionette port", lambda: self.port_file("MarionetteActivePort"))
        self.sock = socket.create_connection(("127.0.0.1", int(port)), timeout=REPLY_LIMIT)
        hello = self._receive()
        if hello.get("marionetteProtocol") != 3:
            raise BrowserError(f"unexpected Marionette greeting: {hello}")

    def _receive(self):
        while b":" not in self.buffer:
            self._fill()
        length, self.buffer = self.buffer.split(b":", 1)
        while len(self.buffer) < int(length):
            self._fill()
        message, self.buffer = self.buffer[:int(length)], self.buffer[int(length):]
        return json.loads(message)

    def _fill(self):
        chunk = self.sock.recv(1 << 16)
        if not chunk:
            raise BrowserError("Firefox closed the Marionette connection")
        self.buffer += chunk

    def call(self, command, params=None):
        self.next_id += 1
        text = json.dumps([0, self.next_id, command, params or {}]).encode()
        self.sock.sendall(str(len(text)).encode() + b":" + text)
        while True:
            kind, message_id, error, result = self._receive()
            if kind == 1 and message_id == self.next_id:
                if error:
                    raise BrowserError(f"{command}: {error}")
                return result.get("value") if isinstance(result, dict) and "value" in result else result

    def open(self, url):
        self.call("WebDriver:Navigate", {"url": url})

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (awaited when a promise)."""
        return self.call("WebDriver:ExecuteAsyncScript", {
            "script": f"Promise.resolve({expression}).then(arguments[0], e => arguments[0]({{thrown: String(e)}}))",
            "args": []})

    def resize(self, width, height):
        """Makes the page width x height CSS pixels, or as near as Firefox
        lets it (500 wide at least); returns the page's size."""
        return fit_page(lambda w, h: self.call("WebDriver:SetWindowRect", {"width": w, "height": h}),
                        lambda: self.evaluate("[innerWidth, innerHeight]"), width, height, self.frame)

    def screenshot(self):
        """The page as PNG bytes."""
        return base64.b64decode(self.call("WebDriver:TakeScreenshot", {"full": False, "hash": False}))

    def console(self):
        """(level, text) of what the page's window logged so far."""
        self.call("Marionette:SetContext", {"value": "chrome"})
        try:
            messages = self.call("WebDriver:ExecuteScript", {"script": CONSOLE_SCRIPT, "args": []})
        finally:
            self.call("Marionette:SetContext", {"value": "content"})
        return [(level, f"{category}: {text}") for level, category, text in messages]

    def close(self):
        if self.sock is not None:
            self.sock.close()
        super().close()
