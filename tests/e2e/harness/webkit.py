"""WebKit's browsers driven over W3C WebDriver (HTTP and JSON), which their
own drivers serve: WebKitGTK's MiniBrowser through WebKitWebDriver, on the
display, and WPE WebKit's cog through WPEWebDriver, with no display at all.
Python's standard library only. Nothing is fetched but what the browser is
pointed at.

    with WebKit(WEBKITGTK, width, height) as browser:
        browser.open("http://127.0.0.1:PORT/")
        browser.evaluate("window.innerWidth")
        png = browser.screenshot()
"""

import base64
import json
import socket
import urllib.error
import urllib.request

from .browser_common import BrowserError, BrowserProcess, fit_page

REPLY_LIMIT = 30

# Each: the driver, the capability naming the browser's options, the browser,
# its arguments, and whether its window takes a size. Without --automation
# MiniBrowser hangs the session; cog keeps an 800 x 600 view.
WEBKITGTK = ("WebKitWebDriver", "webkitgtk:browserOptions", "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
             ["--automation", "--enable-webgl=true"], True)
WPE = ("WPEWebDriver", "wpe:browserOptions", "cog", ["--automation", "--platform=headless"], False)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebKit(BrowserProcess):
    """One of WebKit's browsers (WEBKITGTK or WPE) with one page of width x
    height CSS pixels, where the browser lets its window be sized."""

    def __init__(self, engine, width, height):
        driver, options, binary, args, self.resizable = engine
        # The driver takes no port 0: one that is free now.
        self.port = free_port()
        self.start("page-webkit-", "driver.log", lambda folder: [driver, f"--port={self.port}", "--host=local"])
        self.session = None
        self.frame = [0, 0]
        try:
            def session():
                try:
                    return self._request("POST", "/session", {"capabilities": {"alwaysMatch": {
                        options: {"binary": binary, "args": args}}}})["sessionId"]
                except (ConnectionError, urllib.error.URLError):
                    return None

            self.session = self.wait_started(driver, "WebDriver session", session)
            self.resize(width, height)
        except Exception:
            self.close()
            raise

    def _request(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=REPLY_LIMIT) as reply:
                return json.load(reply)["value"]
        except urllib.error.HTTPError as error:
            raise BrowserError(f"{method} {path}: {error.code} {error.read()[:500]!r}") from None

    def call(self, method, path, body=None):
        return self._request(method, f"/session/{self.session}{path}", body)

    def open(self, url):
        self.call("POST", "/url", {"url": url})

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (awaited when a promise)."""
        return self.call("POST", "/execute/async", {
            "script": f"Promise.resolve({expression}).then(arguments[0], e => arguments[0]({{thrown: String(e)}}))",
            "args": []})

    def resize(self, width, height):
        """Makes the page width x height CSS pixels, or as near as the
        browser lets it (MiniBrowser keeps a smallest width, cog its own
        size); returns the page's size."""
        page_size = lambda: self.evaluate("[innerWidth, innerHeight]")  # noqa: E731
        if not self.resizable:
            return page_size()
        return fit_page(lambda w, h: self.call("POST", "/window/rect", {"width": w, "height": h}), page_size,
                        width, height, self.frame)

    def screenshot(self):
        """The page as PNG bytes."""
        return base64.b64decode(self.call("GET", "/screenshot"))

    def console(self):
        """Nothing: the browsers drop their console setting under automation,
        and their driver has no command for the console."""
        return []

    def close(self):
        if self.session is not None:
            try:
                self._request("DELETE", f"/session/{self.session}")
            except (BrowserError, OSError):
                pass
        super().close()
