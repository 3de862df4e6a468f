#!/usr/bin/env python3
"""End-to-end tests of the panel's web page: served by engine-sim --web
(natively, or the Windows build under Wine) and shown by a browser (ENGINE:
headless Chromium, Firefox, WebKitGTK's MiniBrowser or WPE's cog, see
harness/browsers.py) with WebGL on a software renderer, beside the native
panel on the X display named by DISPLAY. Everything on 127.0.0.1, on ports
the system picks.

    page_e2e.py [--wine] --assets FOLDER --engine-sim PROGRAM --host-bin FOLDER --engine ENGINE
                [--shots FOLDER] PANEL CASE

PANEL is the native panel and --host-bin the native build's programs'
folder, whose engine-sim draws the reference pictures with PANEL (for the
Windows build too) and whose web folder the tests' stand-in serves;
--engine-sim serves the page.
"""

import os
import subprocess
import sys
import time

import harness as e2e
from harness import (FIXED, NATIVE_AND_WINE, EngineSim, Table, difference, expect, host_picture, only_on,
                     private_display, run_cases, wait_for)
from harness.browsers import open_browser, problems
from harness.chromium import Chromium, png_to_rgb

# The page is drawn by the same code with the same pictures by another GL:
# Chromium's WebGL on SwiftShader (Firefox's and WebKit's on Mesa's llvmpipe
# too, through their own paths) against Mesa's llvmpipe. The pictures are
# 512 pixels wide and drawn at about 190 without mipmaps, so each screen pixel
# blends 4 of the 7 or so texels under it, and the two place that sample a
# fraction of a texel apart: on hard edges (needles, marks, glyphs) a channel
# differs by up to 15 here (7 % of the channels, all on edges). A needle half
# a degree off (NL by 0.25 %) differs by 200, another digit by 250.
CHANNEL_TOLERANCE = 16
PANEL = (400, 800)
STAND_IN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "harness", "page_stand_in.py")
# How soon the page must follow engine-sim stopping and coming back.
FOLLOW_LIMIT = 2.0
ZEROS = ",".join(f"{name}=0" for name in ("Torque1", "Torque2", "PropRPM1", "PropRPM2", "ITT1", "ITT2", "NH1",
                                          "NL1", "NH2", "NL2"))


def expect_near(picture, wanted, what):
    largest, count = difference(picture, wanted)
    expect(largest <= CHANNEL_TOLERANCE, f"{what}: every channel within {CHANNEL_TOLERANCE}",
           f"at most {CHANNEL_TOLERANCE}", f"{count} channels off, by up to {largest}")
    print(f"{what}: {count} of {len(wanted)} channels differ, by up to {largest}")


def crop(rgb, width, left, top, crop_width, crop_height):
    rows = [rgb[((top + y) * width + left) * 3:((top + y) * width + left + crop_width) * 3]
            for y in range(crop_height)]
    return b"".join(rows)


def save_png(shots, name, png):
    """Keeps png in the folder shots (when there is one) as name."""
    if shots:
        os.makedirs(shots, exist_ok=True)
        with open(os.path.join(shots, name), "wb") as f:
            f.write(png)


def web_port(server, seconds):
    wait_for("the web port", lambda: "web port:" in server.output() or server.process.poll() is not None, seconds)
    lines = [line for line in server.output().splitlines() if line.startswith("web port: ")]
    expect(lines, "the web port line", "web port: N", server.output()[-500:])
    return int(lines[0].split(": ")[1])


class WebSim(EngineSim):
    """engine-sim serving the page on its own link; port is its web port."""

    def __init__(self, program, folder, wine, args, cwd=None):
        super().__init__(program, folder, wine, f"engine-panel-page-e2e-{os.getpid()}-{time.monotonic_ns()}", args,
                         cwd)
        self.port = web_port(self, 60 if wine else 10)


class StandIn:
    """The tests' stand-in server (page_stand_in.py), told what to send."""

    def __init__(self, script, folder, web_folder, values):
        self.log_path = os.path.join(folder, "stand-in.log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen([sys.executable, script, web_folder, values], stdin=subprocess.PIPE,
                                        stdout=self.log, stderr=subprocess.STDOUT)
        self.port = web_port(self, 10)

    def output(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def say(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def stop(self):
        self.process.stdin.close()
        self.process.terminate()
        self.process.wait(timeout=10)
        self.log.close()


def native_picture(panel_program, folder, assets, link, name, size=PANEL):
    """The native panel's picture at size (400 x 800) over the link named
    link (nothing serving it: all zeros)."""
    os.environ["ENGINE_PANEL_LINK"] = link
    return host_picture(panel_program, os.path.join(folder, name),
                        lambda x, y: e2e.settings_text(x, y, *size, "N").encode(), assets, e2e.TITLE)


def native_fixed_picture(panel_program, host_bin, folder, assets, size=PANEL):
    """The native panel's picture for FIXED at size; one larger than the
    tests' display is taken on a private display of its own."""
    link = f"engine-panel-page-ref-{os.getpid()}-{time.monotonic_ns()}"
    sim = EngineSim(os.path.join(host_bin, "engine-sim"), folder, False, link, ["--fixed", FIXED])
    try:
        sim.wait_serving(10)
        name = f"native-fixed-{size[0]}x{size[1]}"
        if size == PANEL:
            return native_picture(panel_program, folder, assets, link, name)
        # The panel's window stands at (100, 80).
        with private_display(size[0] + 200, size[1] + 160):
            return native_picture(panel_program, folder, assets, link, name, size)
    finally:
        sim.stop()


def page_ready(browser, port, query=""):
    """Opens the page and waits until it has drawn the readings it was sent."""
    browser.open(f"http://127.0.0.1:{port}/{query}")
    wait_for("the page drawing its first readings", lambda: browser.evaluate(
        "window.panelTimes !== undefined && panelTimes.messages > 0 && panelTimes.drawn > 0 "
        "&& panelTimes.frames > 0"), 30)


PLACE = "(r => [innerWidth, innerHeight, r.left, r.top, r.width, r.height])" \
        "(document.getElementById('panel').getBoundingClientRect())"


def page_pixels(browser):
    """The page as PNG and the panel's pixels as RGB, cut from where the page
    placed it (the browser may have made the page larger than asked)."""
    png = browser.screenshot()
    width, height, *place = (round(v) for v in browser.evaluate(PLACE))
    rgb = png_to_rgb(png)
    expect(len(rgb) == width * height * 3, "a screenshot of the whole page", (width, height), len(rgb) // 3)
    return png, crop(rgb, width, *place)


def settled_page_pixels(browser):
    """The page's picture once two frames in a row are the same."""
    last = [None]

    def steady():
        png, rgb = page_pixels(browser)
        same = rgb == last[0]
        last[0] = rgb
        return (png, rgb) if same else None

    return wait_for("a steady page picture", steady, 10)


def page_png(browser):
    """The page as PNG, its pixels as RGB and its size, once two looks agree."""
    png, _ = settled_page_pixels(browser)
    width, height = (round(v) for v in browser.evaluate("[innerWidth, innerHeight]"))
    return png, png_to_rgb(png), width, height


def wait_for_plan(browser, count, seconds=2):
    """The page's dial views once it shows count of them (0: the panel)."""
    def shown():
        plan = browser.evaluate("window.panelPlan ? panelPlan() : null")
        return [plan] if plan is not None and len(plan) == count else None

    return wait_for(f"the page showing {count or 'the panel instead of'} dials", shown, seconds)[0]


def expect_native_dials(browser, panel, host_bin, folder, assets, what):
    """Each dial the page shows is the native panel's, at the size the page
    says, cropped where it says and placed where it says; nothing drawn
    beside them. Returns the page's PNG and plan."""
    png, shot, width, height = page_png(browser)
    plan = browser.evaluate("panelPlan()")
    sizes = {tuple(view["panel"]) for view in plan}
    expect(len(sizes) == 1, "one native panel size for every dial", "one size", sizes)
    panel_size = sizes.pop()
    native = native_fixed_picture(panel, host_bin, folder, assets, panel_size)
    outside = bytearray(shot)
    for view in plan:
        x, y, size = view["target"]
        expect(0 <= x and 0 <= y and x + size <= width and y + size <= height, f"{view['dial']} on the page",
               (width, height), view["target"])
        wanted = crop(native, panel_size[0], *view["source"], size, size)
        expect_near(crop(shot, width, x, y, size, size), wanted, f"{what}: {view['dial']} against the native one")
        for row in range(y, y + size):
            outside[(row * width + x) * 3:(row * width + x + size) * 3] = bytes(size * 3)
    expect(max(outside) <= CHANNEL_TOLERANCE, f"{what}: black beside the dials", f"<= {CHANNEL_TOLERANCE}",
           max(outside))
    return png, plan


def expect_scaled(picture, full, factor, what):
    """Every channel of picture is factor times full's, within rounding."""
    expect(len(picture) == len(full), f"{what}: pictures of one size", len(full), len(picture))
    worst = max(abs(a - b * factor) for a, b in zip(picture, full))
    expect(worst <= 1.5, f"{what}: each channel {factor} times the undimmed one", "within 1.5", worst)
    print(f"{what}: channels within {worst:.2f} of {factor} times the undimmed ones")


def expect_text_instead(browser, element, what, words, shots, shot_name):
    """The page shows the text of element, with each of words, in place of
    the panel (its canvas hidden), readable on the screen."""
    shown = f"(e => e && !e.hidden && e.innerText)(document.getElementById('{element}'))"
    text = wait_for(what, lambda: browser.evaluate(shown), 30)
    for word in words:
        expect(word in text, f"the text says {word!r}", word, text)
    png = browser.screenshot()
    save_png(shots, shot_name, png)
    lit = sum(1 for red in png_to_rgb(png)[0::3] if red > 128)
    expect(lit > 500, "the text's pixels on the page", "> 500 light pixels", lit)
    expect(browser.evaluate("document.getElementById('panel').hidden"), "the canvas hidden")


def expect_no_problems(browser):
    found = problems(browser)
    expect(found == [], "no errors in the page's console", [], found)


# --- cases -------------------------------------------------------------------

def case_matches_native(panel, sim_program, folder, wine, assets, shots, host_bin, engine):
    """At 400 x 800 the page shows the native panel's picture for the same
    values; in wider or lower windows the panel (?layout=panel) is centred
    at the largest size that fits, black around it, without scroll bars."""
    wanted = native_fixed_picture(panel, host_bin, folder, assets)
    sim = WebSim(sim_program, folder, wine, ["--fixed", FIXED, "--web", "0"])
    try:
        with open_browser(engine, *PANEL) as browser:
            page_ready(browser, sim.port)
            png, picture = settled_page_pixels(browser)
            save_png(shots, f"page-{engine}-400x800.png", png)
            expect_near(picture, wanted, "the page against the native panel at 400 x 800")
            # Window size: where the panel must lie, and whether it is drawn
            # at the native size (then its pixels must be the native ones).
            # The page is as near the size asked as the browser lets it.
            # Wider than tall the page would show the dials 4 x 2: the panel
            # is asked for.
            page_ready(browser, sim.port, "?layout=panel")
            for asked in ((800, 800), (1000, 700), (300, 900)):
                width, height = browser.resize(*asked)
                scale = min(width / PANEL[0], height / PANEL[1])
                inner_width, inner_height = round(PANEL[0] * scale), round(PANEL[1] * scale)
                left, top = (width - inner_width) // 2, (height - inner_height) // 2
                png, panel_shot = settled_page_pixels(browser)
                save_png(shots, f"page-{engine}-{width}x{height}.png", png)
                shot = png_to_rgb(png)
                scrolls = browser.evaluate("[document.documentElement.scrollWidth, "
                                           "document.documentElement.scrollHeight]")
                expect(scrolls == [width, height], f"nothing to scroll at {width} x {height}", [width, height],
                       scrolls)
                inside = [(x, y) for y in range(height) for x in range(width)
                          if any(shot[(y * width + x) * 3:(y * width + x) * 3 + 3])]
                xs = [x for x, _ in inside]
                ys = [y for _, y in inside]
                box = (min(xs), min(ys), max(xs) + 1, max(ys) + 1)
                # The dials' rims reach within a few pixels of the panel's
                # edges; the page puts the panel on whole pixels, so half a
                # pixel further.
                margin = 12 * scale
                fits = left <= box[0] <= left + 1 + margin and top <= box[1] <= top + 1 + margin and \
                    left + inner_width - margin <= box[2] <= left + 1 + inner_width and \
                    top + inner_height - margin <= box[3] <= top + 1 + inner_height
                expect(fits, f"what is drawn at {width} x {height} lies in the centred panel",
                       (left, top, left + inner_width, top + inner_height), box)
                if scale == 1:
                    expect_near(panel_shot, picture,
                                f"the centred panel at {width} x {height} against the page at 400 x 800")
            expect_no_problems(browser)
    finally:
        code = sim.stop()
    expect(wine or code == 0, "engine-sim ends with 0", 0, code)


def case_follows_engine_sim(panel, sim_program, folder, wine, assets, shots, host_bin, engine):
    """Values changing at the source appear on the page; engine-sim stopped,
    the page shows zeros within 2 s; started again on the same port, its
    values are back within 2 s, without a reload."""
    zeros = native_picture(panel, folder, assets, f"engine-panel-page-none-{os.getpid()}", "zeros")
    sims = [WebSim(sim_program, folder, wine, ["--fixed", FIXED, "--web", "0"])]
    port = sims[0].port
    try:
        with open_browser(engine, *PANEL) as browser:
            page_ready(browser, port)
            browser.evaluate("window.notReloaded = true")
            _, fixed = settled_page_pixels(browser)
            expect(difference(fixed, zeros)[0] > CHANNEL_TOLERANCE, "engine-sim's values differ from zeros")

            sims[-1].stop()
            stopped = time.monotonic()
            wait_for("zeros once engine-sim has stopped",
                     lambda: difference(page_pixels(browser)[1], zeros)[0] <= CHANNEL_TOLERANCE, FOLLOW_LIMIT)
            print(f"zeros {time.monotonic() - stopped:.2f} s after engine-sim stopped")

            # The scenario, sped up: readings that change all the time.
            sims.append(WebSim(sim_program, folder, wine, ["--speed", "20", "--web", str(port)]))
            started = time.monotonic()
            before = browser.evaluate("panelTimes.messages")
            wait_for("engine-sim's values again", lambda: difference(page_pixels(browser)[1], zeros)[0] >
                     CHANNEL_TOLERANCE, FOLLOW_LIMIT)
            print(f"values back {time.monotonic() - started:.2f} s after engine-sim printed its port")
            first = page_pixels(browser)[1]
            wait_for("changing values drawn", lambda: page_pixels(browser)[1] != first, 5)
            messages = browser.evaluate("panelTimes.messages") - before
            expect(messages >= 5, "messages with the changing values", ">= 5", messages)
            expect(browser.evaluate("window.notReloaded === true"), "the page was not reloaded")
            expect_no_problems(browser)
    finally:
        codes = [sim.stop() for sim in sims]
    expect(wine or codes[-1] == 0, "engine-sim ends with 0", 0, codes[-1])


def case_ignores_other_messages(panel, sim_program, folder, wine, assets, shots, host_bin, engine):
    """Messages of another length, and text messages, leave the readings as
    they are; the next reading message is drawn."""
    sim = StandIn(STAND_IN, folder, os.path.join(host_bin, "web"), FIXED)
    try:
        with open_browser(engine, *PANEL) as browser:
            page_ready(browser, sim.port)
            _, fixed = settled_page_pixels(browser)
            for message in ("bytes 79", "bytes 81", "bytes 0", "text " + "A" * 80):
                sim.say(message)
            time.sleep(0.5)
            expect(page_pixels(browser)[1] == fixed, "the picture after messages of other kinds unchanged")
            sim.say("values " + ZEROS)
            wait_for("the zeros message drawn", lambda: page_pixels(browser)[1] != fixed, 5)
            expect_no_problems(browser)
    finally:
        sim.stop()


def case_zeros_when_silent(panel, sim_program, folder, wine, assets, shots, host_bin, engine):
    """A server that falls silent without closing (its power or network
    gone): the page shows zeros within 4 s, as for a closed connection."""
    zeros = native_picture(panel, folder, assets, f"engine-panel-page-none-{os.getpid()}", "zeros")
    sim = StandIn(STAND_IN, folder, os.path.join(host_bin, "web"), FIXED)
    try:
        with open_browser(engine, *PANEL) as browser:
            page_ready(browser, sim.port)
            _, fixed = settled_page_pixels(browser)
            expect(difference(fixed, zeros)[0] > CHANNEL_TOLERANCE, "the stand-in's values differ from zeros")
            # Repeats of the same readings keep them on the page.
            time.sleep(3)
            expect(difference(page_pixels(browser)[1], fixed)[0] <= CHANNEL_TOLERANCE,
                   "the values after 3 s of repeats unchanged")
            sim.say("silent")
            silent = time.monotonic()
            wait_for("zeros once the server is silent",
                     lambda: difference(page_pixels(browser)[1], zeros)[0] <= CHANNEL_TOLERANCE, 4)
            print(f"zeros {time.monotonic() - silent:.2f} s after the server fell silent")
    finally:
        sim.stop()


# Keeps each wake lock the page is given, to see whether it holds one.
WAKE_LOCK_WATCH = """
window.wakeLocks = [];
const askForLock = navigator.wakeLock.request.bind(navigator.wakeLock);
navigator.wakeLock.request = type => askForLock(type).then(lock => (wakeLocks.push(lock), lock));
"""


def case_tablet_app(panel, sim_program, folder, wine, assets, shots, host_bin, engine):
    """The browser takes the page as an app for the home screen: its manifest
    read without errors, full screen, nothing Chromium's install check finds
    missing (it fetches the icons and wants one of at least 144 pixels). A
    tap on the panel makes it full screen: the drawing code's GL layer takes
    the touches, so no click follows them. While shown the page holds a
    screen wake lock; hidden behind another tab it loses it (the browser's
    doing) and shown again it takes a new one."""
    sim = WebSim(sim_program, folder, wine, ["--fixed", FIXED, "--web", "0"])
    try:
        with Chromium(*PANEL) as browser:
            browser.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
            browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": WAKE_LOCK_WATCH})
            page_ready(browser, sim.port)
            found = browser.call("Page.getAppManifest")
            expect(found["errors"] == [], "the manifest read without errors", [], found["errors"])
            manifest = found.get("manifest", {})
            expect(manifest.get("display") == "kFullscreen", "the app opens full screen", "kFullscreen",
                   manifest.get("display"))
            expect(manifest.get("startUrl") == f"http://127.0.0.1:{sim.port}/", "the app starts at the page",
                   f"http://127.0.0.1:{sim.port}/", manifest.get("startUrl"))
            errors = browser.call("Page.getInstallabilityErrors")["installabilityErrors"]
            expect(errors == [], "nothing keeps the page from the home screen", [], errors)

            expect(browser.evaluate("document.fullscreenElement === null"), "not full screen before a tap")
            browser.call("Input.dispatchTouchEvent", {"type": "touchStart",
                                                      "touchPoints": [{"x": PANEL[0] / 2, "y": PANEL[1] / 2}]})
            browser.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
            wait_for("full screen after a tap", lambda: browser.evaluate("document.fullscreenElement !== null"), 5)

            held = "wakeLocks.filter(lock => !lock.released).length"
            wait_for("a wake lock while shown", lambda: browser.evaluate(held) == 1, 5)
            tab = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
            wait_for("the lock released while hidden", lambda: browser.evaluate(
                f"document.visibilityState === 'hidden' && {held} === 0"), 5)
            browser.call("Target.closeTarget", {"targetId": tab})
            wait_for("a new lock once shown again", lambda: browser.evaluate(
                f"document.visibilityState === 'visible' && {held} === 1 && wakeLocks.length === 2"), 5)
            expect_no_problems(browser)
    finally:
        sim.stop()


def case_no_webgl(panel, sim_program, folder, wine, assets, shots, host_bin, engine):
    """In Chromium with WebGL turned off the page says that this browser
    cannot draw the panel and what to try, instead of staying black."""
    sim = WebSim(sim_program, folder, wine, ["--fixed", FIXED, "--web", "0"])
    try:
        with Chromium(*PANEL, flags=["--disable-webgl"]) as browser:
            browser.open(f"http://127.0.0.1:{sim.port}/")
            expect_text_instead(browser, "cannot-draw", "the text that the panel cannot be drawn",
                                ("cannot draw the panel", "WebGL", "another browser"), shots, "page-no-webgl.png")
            found = [f"{level}: {text}" for level, text in browser.console() if level == "error"]
            expect(found == [], "no errors in the page's console", [], found)
    finally:
        sim.stop()


WIDE_ORDER = ["torque1", "torque2", "prop1", "prop2", "itt1", "itt2", "nh1", "nh2"]
CANVAS = "(r => [r.width, r.height])(document.getElementById('panel').getBoundingClientRect())"


def case_landscape(panel, sim_program, folder, wine, assets, shots, host_bin, engine):
    """Wider than tall the page shows the eight dials 4 x 2 (torque and
    propeller pairs on top, ITT and NH/NL below, engine 1 left in each
    pair), each the native panel's dial with its readout, filling the
    screen; turned taller than wide it shows the panel at once, and back.
    ?layout=panel and ?layout=wide keep one whatever the shape."""
    sim = WebSim(sim_program, folder, wine, ["--fixed", FIXED, "--web", "0"])
    try:
        with open_browser(engine, 1024, 768) as browser:
            page_ready(browser, sim.port)
            width, height = browser.evaluate("[innerWidth, innerHeight]")
            png, plan = expect_native_dials(browser, panel, host_bin, folder, assets, f"{width} x {height}")
            save_png(shots, f"page-{engine}-landscape.png", png)
            expect([view["dial"] for view in plan] == WIDE_ORDER, "the dials in pairs, 4 x 2", WIDE_ORDER,
                   [view["dial"] for view in plan])
            cell = min(width / 4, height / 2)
            for i, view in enumerate(plan):
                x, y, size = view["target"]
                expect(size >= cell - 2, f"{view['dial']} fills its quarter", f">= {cell - 2}", size)
                expect(abs(x + size / 2 - (width / 2 + (i % 4 - 1.5) * cell)) <= 1 and
                       abs(y + size / 2 - (height / 2 + (i // 4 - 0.5) * cell)) <= 1,
                       f"{view['dial']} in column {i % 4}, row {i // 4}", cell, view["target"])
            for asked, count in (((768, 1024), 0), ((1024, 768), 8)):
                browser.resize(*asked)
                wait_for_plan(browser, count)
                shape = browser.evaluate(CANVAS)
                expect(count or abs(shape[1] - 2 * shape[0]) <= 2, f"the panel's proportions at {asked}", "1:2", shape)
            browser.open(f"http://127.0.0.1:{sim.port}/?layout=panel")
            wait_for_plan(browser, 0, 30)
            browser.open(f"http://127.0.0.1:{sim.port}/?layout=wide")
            wait_for_plan(browser, 8, 30)
            browser.resize(768, 1024)
            wait_for("the wide layout kept taller than wide",
                     lambda: browser.evaluate("panelPlan()")[7]["target"][0] + 1 >= 768 * 3 / 4, 2)
            expect_no_problems(browser)
    finally:
        sim.stop()


def case_one_dial(panel, sim_program, folder, wine, assets, shots, host_bin, engine):
    """?dials=itt1 on a square screen: the native ITT 1 dial, needle and
    readout as the native panel shows them, its rim touching the sides.
    Several dials: in the order given, in a row, or a column when taller
    than wide."""
    sim = WebSim(sim_program, folder, wine, ["--fixed", FIXED, "--web", "0"])
    try:
        with open_browser(engine, 480, 480) as browser:
            browser.open(f"http://127.0.0.1:{sim.port}/?dials=itt1")
            wait_for_plan(browser, 1, 30)
            width, height = browser.evaluate("[innerWidth, innerHeight]")
            png, plan = expect_native_dials(browser, panel, host_bin, folder, assets, f"itt1 at {width} x {height}")
            save_png(shots, f"page-{engine}-itt1.png", png)
            x, y, size = plan[0]["target"]
            expect(size >= min(width, height) - 2 and abs(x + size / 2 - width / 2) <= 1 and
                   abs(y + size / 2 - height / 2) <= 1, "the dial's rim touching the shorter side, centred",
                   (width, height), plan[0]["target"])
            for asked, names, along in (((900, 300), "nh2,torque1,itt2", 0), ((300, 900), "NH2, torque1,itt2", 1)):
                browser.resize(*asked)
                browser.open(f"http://127.0.0.1:{sim.port}/?dials={names}")
                plan = wait_for_plan(browser, 3, 30)
                expect([view["dial"] for view in plan] == ["nh2", "torque1", "itt2"], f"{names}: in their order",
                       "nh2, torque1, itt2", [view["dial"] for view in plan])
                steps = [plan[i + 1]["target"][along] - plan[i]["target"][along] for i in range(2)]
                expect(all(step >= plan[0]["target"][2] for step in steps),
                       f"{names}: {'a column' if along else 'a row'}", plan[0]["target"][2], steps)
            expect_no_problems(browser)
    finally:
        sim.stop()


def case_unknown_dials(panel, sim_program, folder, wine, assets, shots, host_bin, engine):
    """A name ?dials= does not know: the page says so and lists the names it
    knows, instead of staying black."""
    sim = WebSim(sim_program, folder, wine, ["--fixed", FIXED, "--web", "0"])
    try:
        with Chromium(480, 480) as browser:
            browser.open(f"http://127.0.0.1:{sim.port}/?dials=itt1,oil")
            expect_text_instead(browser, "unknown-dials", "the text naming the dials", ("does not know", *WIDE_ORDER),
                                shots, "page-unknown-dials.png")
            expect_no_problems(browser)
    finally:
        sim.stop()


def case_exceedance_list(panel, sim_program, folder, wine, assets, shots, host_bin, engine):
    """?exceedances: the list of what engine-sim recorded, newest first,
    each exceedance once, as its CSV file holds them. engine-sim's scenario
    at 30 times its speed (a round in 6 s) under a profile of its folder
    whose ITT red of 500 C every cruise passes and every shutdown ends."""
    os.makedirs(os.path.join(folder, "aircraft"))
    with open(os.path.join(folder, "aircraft", "STANDIN.INI"), "w") as f:
        f.write("[AIRCRAFT]\nTITLE=engine-sim stand-in\n[ITT]\nRED=500\n")
    sim = WebSim(sim_program, folder, wine, ["--speed", "30", "--web", "0"], cwd=folder)
    try:
        with Chromium(900, 480) as browser:
            browser.open(f"http://127.0.0.1:{sim.port}/?exceedances")
            rows = "document.querySelectorAll('#exceedance-rows tr').length"
            wait_for("two exceedances listed", lambda: browser.evaluate(rows) >= 2, 60)
            cells = browser.evaluate("[...document.querySelectorAll('#exceedance-rows tr')]"
                                     ".map(r => [...r.children].map(c => c.textContent))")
            with open(os.path.join(folder, "exceedances.csv"), encoding="utf-8") as f:
                recorded = [line.split(",") for line in f.read().splitlines()[1:]]
            expect(len(cells) <= len(recorded), "no row the file does not hold", f"<= {len(recorded)}", len(cells))
            for shown, line in zip(cells, reversed(recorded[:len(cells)])):
                expect(shown == [line[0].strip('"')] + line[1:], "a row as its line, newest first", line, shown)
            for shown in cells:
                expect(shown[0] == "engine-sim stand-in twin turboprop" and shown[2] == "ITT",
                       "the stand-in's ITT exceedances", "engine-sim stand-in twin turboprop, ITT", shown)
                expect(float(shown[4]) > 0 and float(shown[5]) > 500, "a duration and a peak above 500 C",
                       "> 0, > 500", shown)
            starts = [(shown[1], shown[3]) for shown in cells]
            expect(len(set(starts)) == len(starts), "each exceedance once", "distinct", starts)
            png = browser.screenshot()
            save_png(shots, "page-exceedances.png", png)
            lit = sum(1 for red in png_to_rgb(png)[0::3] if red > 128)
            expect(lit > 500, "the list's pixels on the page", "> 500 light pixels", lit)
            expect(browser.evaluate("document.getElementById('panel').hidden"), "the canvas hidden")
            expect_no_problems(browser)
    finally:
        sim.stop()


def case_dimmed(panel, sim_program, folder, wine, assets, shots, host_bin, engine):
    """?dim=0.5: the same picture at half the brightness, readouts included;
    in the wide layout too."""
    sim = WebSim(sim_program, folder, wine, ["--fixed", FIXED, "--web", "0"])
    try:
        with Chromium(*PANEL) as browser:
            for query in ("", "layout=wide&"):
                page_ready(browser, sim.port, f"?{query}")
                _, full = settled_page_pixels(browser)
                page_ready(browser, sim.port, f"?{query}dim=0.5")
                png, dimmed = settled_page_pixels(browser)
                save_png(shots, f"page-dim-{'wide' if query else 'panel'}.png", png)
                expect_scaled(dimmed, full, 0.5, f"?{query}dim=0.5")
            expect_no_problems(browser)
    finally:
        sim.stop()


PRESSED = "Input.dispatchMouseEvent"


def press(browser, seconds):
    at = {"x": PANEL[0] / 2, "y": PANEL[1] / 2, "button": "left", "clickCount": 1}
    browser.call(PRESSED, {"type": "mousePressed", **at})
    time.sleep(seconds)
    browser.call(PRESSED, {"type": "mouseReleased", **at})


def case_long_press(panel, sim_program, folder, wine, assets, shots, host_bin, engine):
    """A press held 1 s steps the brightness 100, 60, 30, 10 and back to
    100 %; a short press does not; the device keeps the last step for the
    next visit."""
    sim = WebSim(sim_program, folder, wine, ["--fixed", FIXED, "--web", "0"])
    try:
        with Chromium(*PANEL) as browser:
            page_ready(browser, sim.port)
            _, full = settled_page_pixels(browser)
            press(browser, 0.2)
            time.sleep(0.3)
            expect(page_pixels(browser)[1] == full, "a short press leaves the brightness")
            for step in (0.6, 0.3):
                press(browser, 1.3)
                wait_for(f"the picture at {step}", lambda: difference(page_pixels(browser)[1], full)[0] > 20, 2)
                expect_scaled(settled_page_pixels(browser)[1], full, step, f"after a long press to {step}")
            kept = browser.evaluate("localStorage.getItem('engine-panel.brightness')")
            expect(kept == "0.3", "the step kept on the device", "0.3", kept)
            page_ready(browser, sim.port)
            expect_scaled(settled_page_pixels(browser)[1], full, 0.3, "the next visit")
            for step in (0.1, 1):
                press(browser, 1.3)
                time.sleep(0.3)
            expect_scaled(settled_page_pixels(browser)[1], full, 1, "after 10 % the full brightness again")
            expect_no_problems(browser)
    finally:
        sim.stop()


def change_drawn(browser, sim, torque):
    """Sends Torque1=torque and waits for the frame that draws it: the display
    frames looked at when its message came and when it was drawn, and the ms
    between. The page keeps the look of its newest message only, so nothing
    when another message (a repeat) came between the change and the look."""
    frames, messages = browser.evaluate("[panelTimes.frames, panelTimes.messages]")
    sim.say("values " + FIXED.replace("Torque1=0.853", f"Torque1={torque}"))
    looks = wait_for("the changed value drawn", lambda: browser.evaluate(
        f"panelTimes.frames > {frames} && [panelTimes.messages, panelTimes.receivedAtLook, panelTimes.drawnAtLook, "
        "panelTimes.drawn - panelTimes.received]"), 5)
    return looks[1:] if looks[0] == messages + 1 else None


def case_draws_only_changes(panel, sim_program, folder, wine, assets, shots, host_bin, engine):
    """With steady values (repeated every second) the page draws at most a
    few frames in 5 s; a changed value is drawn in the display frame after
    its message."""
    sim = StandIn(STAND_IN, folder, os.path.join(host_bin, "web"), FIXED)
    try:
        with Chromium(*PANEL) as browser:
            page_ready(browser, sim.port)
            time.sleep(0.5)
            before = browser.evaluate("[panelTimes.frames, panelTimes.looks, panelTimes.messages]")
            time.sleep(5)
            after = browser.evaluate("[panelTimes.frames, panelTimes.looks, panelTimes.messages]")
            drawn = after[0] - before[0]
            print(f"steady values: {drawn} frames drawn, {after[1] - before[1]} display frames looked at, "
                  f"{after[2] - before[2]} messages in 5 s")
            expect(after[2] - before[2] >= 4, "the repeated readings arrived", ">= 4", after[2] - before[2])
            expect(drawn <= 2, "at most a few frames drawn in 5 s of steady values", "<= 2", drawn)
            measured = 0
            for torque in ("0.5", "0.51", "0.9", "0.52", "0.91", "0.53"):
                looks = change_drawn(browser, sim, torque)
                if looks is None:
                    print(f"Torque1={torque}: a repeat came before the look, so its message's look is not known")
                    continue
                print(f"Torque1={torque}: drawn {looks[2]:.1f} ms after its message")
                expect(looks[1] == looks[0] + 1, f"Torque1={torque} drawn in the next display frame",
                       looks[0] + 1, looks[1])
                measured += 1
                if measured == 3:
                    break
            expect(measured == 3, "changes measured with no repeat between", 3, measured)
            expect_no_problems(browser)
    finally:
        sim.stop()


def chromium_only(case):
    case.engines = ("chromium",)
    return case


# Each case in every engine unless marked; the Windows build's engine-sim
# serves the page to Chromium only.
CASES = {
    "matches_native": case_matches_native,
    "follows_engine_sim": only_on("native")(case_follows_engine_sim),
    "no_webgl": only_on("native")(chromium_only(case_no_webgl)),
    "ignores_other_messages": only_on("native")(chromium_only(case_ignores_other_messages)),
    "zeros_when_silent": only_on("native")(chromium_only(case_zeros_when_silent)),
    "tablet_app": only_on("native")(chromium_only(case_tablet_app)),
    "landscape": only_on("native")(case_landscape),
    "one_dial": only_on("native")(case_one_dial),
    "unknown_dials": only_on("native")(chromium_only(case_unknown_dials)),
    "dimmed": only_on("native")(chromium_only(case_dimmed)),
    "exceedance_list": only_on("native")(chromium_only(case_exceedance_list)),
    "long_press": only_on("native")(chromium_only(case_long_press)),
    "draws_only_changes": only_on("native")(chromium_only(case_draws_only_changes)),
}
ENGINE_HOSTS = {"chromium": NATIVE_AND_WINE, "firefox": ("native",), "webkitgtk": ("native",)}
TABLES = tuple(
    Table(engine, {name: case for name, case in CASES.items() if engine in getattr(case, "engines", (engine,))},
          ("--host-bin", "{host_bin}", "--engine", engine, "--assets", "{assets}", "--engine-sim", "{engine_sim}",
           "--shots", "{shots}", "{host_panel}"), f"page.{engine}.", hosts)
    for engine, hosts in ENGINE_HOSTS.items())


if __name__ == "__main__":
    sys.exit(run_cases(TABLES, "page-e2e-", extra=("host-bin", "engine")))
