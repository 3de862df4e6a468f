"""The browsers the page's cases run in, each through its own automation,
behind one interface: open(url), evaluate(expression), resize(width, height),
screenshot() (PNG bytes of the page), console() ((level, text) pairs) and
close(). Each browser gives the page at least the size asked for where it can
(the page centres the panel in whatever it gets).

    with open_browser("firefox", 400, 800) as browser:
        browser.open(url)
"""

import contextlib
import os
import re
import tempfile

from .chromium import Chromium
from .marionette import Firefox
from .webkit import WEBKITGTK, WPE, WebKit
from .window_manager import WindowManager

# Each: how the browser starts at a size, and the window manager it needs
# (None: none, or no window at all).
ENGINES = {
    "chromium": (Chromium, None),
    "firefox": (Firefox, "openbox"),
    "webkitgtk": (lambda width, height: WebKit(WEBKITGTK, width, height), None),
    "wpe": (lambda width, height: WebKit(WPE, width, height), None),
}

# What emscripten's GL emulation says of itself, and the notes of Chromium's
# GL driver on how fast it reads pixels back (for the screenshots); anything
# else that names WebGL is the browser refusing a call.
NOTES = re.compile(r"using emscripten GL|GL Driver Message \([^)]*Performance")
WEBGL_MESSAGE = re.compile(r"WebGL|GL_[A-Z_]+", re.IGNORECASE)

# The WebGL errors the page's context has recorded since the last look: the
# same refusals as the console's, for the browsers whose automation does not
# pass the console on (WebKit's). The drawing code itself never asks for them.
GL_ERRORS = """(() => {
  const gl = window.Module && Module.ctx;
  const found = [];
  for (let error = gl ? gl.getError() : 0; error && found.length < 16; error = gl.getError())
    found.push("WebGL error 0x" + error.toString(16));
  return found;
})()"""


@contextlib.contextmanager
def open_browser(engine, width, height):
    start, manager = ENGINES[engine]
    with contextlib.ExitStack() as stack:
        if manager:
            log = os.path.join(stack.enter_context(tempfile.TemporaryDirectory(prefix="page-manager-")),
                               f"{manager}.log")
            stack.enter_context(WindowManager(manager, log))
        browser = stack.enter_context(start(width, height))
        yield browser


def problems(browser):
    """What the page's console shows that it should not: errors, exceptions,
    any WebGL message but emscripten's notes; and WebGL errors recorded."""
    found = [f"{level}: {text}" for level, text in browser.console()
             if (level == "error" or WEBGL_MESSAGE.search(text)) and not NOTES.search(text)]
    return found + browser.evaluate(GL_ERRORS)
