#!/usr/bin/env python3
"""End-to-end tests of the panel program: the real program in a temporary
folder with its settings file and icon, driven through the X display named by
DISPLAY (a private Xvfb without window manager), natively or as the Windows
build under Wine; the managed cases under a window manager that the driver
starts for the case and ends with it.

    panel_e2e.py [--wine] [--assets FOLDER] [--manager PROGRAM] PROGRAM CASE

Every wait is bounded; a message box is found by its caption, checked and
closed, and whatever is left running at the end is killed. The placement-key
cases send keys through XTEST to the window that has the keyboard focus, as a
keyboard does, and need the generated pictures (--assets) for real frames.
"""

import argparse
import os
import shutil
import sys
import tempfile
import time

from harness import (ERROR_CAPTION, OVERLAY_SHOWN, TITLE, CannotRun, Failure, FramePlacement, Panel, Table, close_box,
                     end_with_escape, exit_code_after_last_box, expect, expect_error_report, focused_panel,
                     focused_window, geometry_of, green_in_middle, hold, key_given, listed, managed_panel,
                     managed_run, only_on, panel_windows_seen, prepare, read, read_only, runs_on,
                     settings_path_as_program_sees_it, settings_text, settled_settings, shown_window, start_for_keys,
                     steps_taken, viewable, wait_for, wait_for_settings, wait_for_wineserver, wait_until_gone,
                     window_named, xdotool)
from harness.panel import process_states
from harness.window_manager import StaleManagerCheck, WindowManager, client_rect, frame_extents, outer_rect


def decorations(outer, window):
    """Frame and caption sizes from a bordered window's outer and client size."""
    frame = (outer[0] - window[4]) // 2
    caption = outer[1] - window[5] - 2 * frame
    return frame, caption


# --- cases -------------------------------------------------------------------

def case_bordered(program, folder, wine):
    """Opens at the stored place and size, stores a window-system move, ends on Escape."""
    x, y, width, height = 100, 80, 360, 280
    prepare(folder, settings_text(x, y, width, height).encode())
    panel = Panel(program, folder, wine)
    try:
        window = panel.wait_started("the panel window", lambda: shown_window(TITLE))
        frame, caption = decorations((width, height), window)
        if not wine:
            expect((frame, caption) == (0, 0), "no decorations without window manager", (0, 0), (frame, caption))
        expect(frame >= 0 and caption >= 0, "decorations fit in the stored size", ">= 0", (frame, caption))
        expect(window[2:4] == (x + frame, y + frame + caption), "client area at the stored place",
               (x + frame, y + frame + caption), window[2:4])

        xdotool("windowmove", window[0], str(x + frame + 37), str(y + frame + caption + 23))
        moved = settings_text(x + 37, y + 23, width, height).encode()
        try:
            wait_for("the move stored", lambda: read(folder, "ZANTO.INI") == moved, 10)
        except Failure:
            expect(False, "settings after the move", moved, read(folder, "ZANTO.INI"))

        end_with_escape(panel, window)
    finally:
        panel.stop()


def opens_at_stored_rectangle(program, folder, wine, rect, border):
    """The window covers exactly the stored rectangle (no frame drawn), and Escape ends the program."""
    prepare(folder, settings_text(*rect, border=border).encode())
    panel = Panel(program, folder, wine)
    try:
        window = panel.wait_started("the panel window", lambda: shown_window(TITLE))
        expect(window[2:] == rect, "window rectangle", rect, window[2:])
        end_with_escape(panel, window)
    finally:
        panel.stop()


def case_borderless(program, folder, wine):
    """A borderless window covers exactly the stored rectangle."""
    opens_at_stored_rectangle(program, folder, wine, (200, 150, 256, 128), "N")


def ends_in_error_report(program, folder, wine, settings, kind, text, icon=True):
    """The start-up ends in the error report naming kind and text, with no
    panel window left."""
    prepare(folder, settings, icon=icon)
    panel = Panel(program, folder, wine)
    try:
        expect_error_report(panel, kind, text)
        expect(window_named(TITLE) is None, "no panel window left")
    finally:
        panel.stop()


def case_missing_icon(program, folder, wine):
    """Without plane2.ico the error report ends the program with exit code 1."""
    ends_in_error_report(program, folder, wine, settings_text(100, 80, 360, 280).encode(), "EFOpenError",
                         "plane2.ico", icon=False)


def case_bad_integer(program, folder, wine):
    """A window position that is no integer ends the start-up in the error report."""
    ends_in_error_report(program, folder, wine, b"[WINDOW]\r\nX=12a\r\nY=0\r\n", "EConvertError",
                         "'12a' is not a valid integer value.")


def case_read_only(program, folder, wine):
    """A read-only settings file ends the program at the first stored move."""
    content = settings_text(100, 80, 360, 280).encode()
    path = os.path.join(folder, "ZANTO.INI")
    prepare(folder, content)
    with read_only(path, wine):
        panel = Panel(program, folder, wine)
        try:
            window = panel.wait_started("the panel window", lambda: shown_window(TITLE))
            time.sleep(0.5)
            expect(panel.process.poll() is None, "still running before the first move")
            xdotool("windowmove", window[0], str(window[2] + 40), str(window[3] + 30))
            close_box(panel, ERROR_CAPTION)
            code = panel.wait_exit(30)
            expect(code == 1, "exit code after the error report", 1, code)
            wanted = f"Unable to write to {settings_path_as_program_sees_it(folder, wine)}."
            texts = panel.box_texts()
            expect(any(wanted in t for t in texts), "the report's text", wanted, texts)
            expect(read(folder, "ZANTO.INI") == content, "settings file unchanged", content,
                   read(folder, "ZANTO.INI"))
        finally:
            panel.stop()


def case_stale_manager(program, folder, wine):
    """A manager that died left its check window's id on the root window:
    the bordered window opens without frame at the stored place."""
    with StaleManagerCheck():
        opens_at_stored_rectangle(program, folder, wine, (100, 80, 360, 280), "Y")


def case_no_display(program, folder, wine):
    """Without any display the window cannot be made: the box's text, then exit
    code 0, and a line on standard error that names the cause (a Wayland
    desktop without XWayland among them)."""
    prepare(folder, settings_text(100, 80, 360, 280).encode())
    environments = [
        ({"DISPLAY": None, "WAYLAND_DISPLAY": None}, "DISPLAY is not set"),
        # A Wayland desktop without XWayland: no Wayland server answers here either.
        ({"DISPLAY": None, "WAYLAND_DISPLAY": f"wayland-e2e-{os.getpid()}"}, "Wayland desktop runs without XWayland"),
    ]
    for env, cause in environments:
        panel = Panel(program, folder, wine, env)
        try:
            code = panel.wait_exit(15)
            expect(code == 0, f"exit code after a failed first creation with {env}", 0, code)
            out = panel.output()
            expect("Error: Window creation error." in out, "the box's text on standard error",
                   "Error: Window creation error.", out)
            expect("engine-panel: no X display" in out and cause in out and "XWayland" in out,
                   f"the cause on standard error with {env}", f"engine-panel: no X display ... {cause} ...", out)
        finally:
            panel.stop()


def case_class_not_registered(program, folder, wine):
    """The probed program with RegisterClassA refused: the message, then exit
    code 0 and no window."""
    prepare(folder, settings_text(100, 80, 360, 280).encode())
    panel = Panel(program, folder, wine, {"ENGINE_PANEL_PROBE_FAIL_REGISTER": "1"})
    try:
        close_box(panel, "Error")
        code = exit_code_after_last_box(panel, 15)
        expect(code == 0, "exit code after a failed first creation", 0, code)
        wanted = "Failed To Register The Window Class."
        shown = sum(t.count(wanted) for t in panel.box_texts())
        expect(shown == 1, f'boxes saying "{wanted}"', 1, shown)
        expect(window_named(TITLE) is None, "no panel window was made")
    finally:
        panel.stop()


def case_set_position(program, folder, wine, assets):
    """F11, three Right presses and one Down: the window moves by (3, 1), the
    file says so, and the green overlay shows while the mode is on."""
    x, y, width, height = 100, 80, 400, 400
    panel, window = start_for_keys(program, folder, wine, settings_text(x, y, width, height, "N").encode(), assets)
    try:
        expect(green_in_middle(window) == 0, "no overlay in normal mode", 0, green_in_middle(window))
        xdotool("key", "F11")
        wait_for("the set-position overlay", lambda: green_in_middle(window) >= OVERLAY_SHOWN, 10)

        # Each press waits for the window of the step before: Wine gives keys
        # pressed while a window is being rebuilt to no window.
        for key, dx, dy in [("Right", 1, 0), ("Right", 2, 0), ("Right", 3, 0), ("Down", 3, 1)]:
            xdotool("key", key)
            wait_for_settings(panel, folder, settings_text(x + dx, y + dy, width, height, "N").encode(), 10)
            window = wait_for(f"the window rebuilt at {x + dx}, {y + dy} with the focus",
                              lambda: focused_panel((x + dx, y + dy, width, height)), 10)
        expect(green_in_middle(window) >= OVERLAY_SHOWN, "the overlay while the mode is on", f">= {OVERLAY_SHOWN}",
               green_in_middle(window))

        xdotool("key", "F11")
        wait_for("the overlay gone", lambda: green_in_middle(window) == 0, 10)
        expect(read(folder, "ZANTO.INI") == settings_text(x + 3, y + 1, width, height, "N").encode(),
               "settings after leaving the mode", settings_text(x + 3, y + 1, width, height, "N"),
               read(folder, "ZANTO.INI"))
        end_with_escape(panel, window)
    finally:
        panel.stop()


def case_hold_right(program, folder, wine, assets):
    """Right held for one second in set-position mode: natively at most one
    pixel for each key-down that auto-repeat produced (repeats the program
    has not taken yet fold into one), under Wine one for each that reached
    it; and the panel keeps up."""
    x, y, width, height = 100, 80, 400, 400
    panel, window = start_for_keys(program, folder, wine, settings_text(x, y, width, height, "N").encode(), assets)
    try:
        xdotool("key", "F11")
        wait_for("the set-position overlay", lambda: green_in_middle(window) >= OVERLAY_SHOWN, 10)

        produced = hold("Right", 1.0)
        released = time.monotonic()
        if not wine:
            # 1 + (1000 - 250) / 33 key-downs, less what the timing takes.
            expect(produced >= 15, "auto-repeat at the fast keyboard's rate", ">= 15", produced)
        if wine:
            steps = steps_taken(panel, 0xFF53, produced)
            wanted = settings_text(x + steps, y, width, height, "N").encode()
            wait_for_settings(panel, folder, wanted, 30)
        else:
            settled, _ = settled_settings(panel, folder, 10)
            steps = geometry_of(settled)[0] - x
            expect(1 <= steps <= produced, "steps made", f"1 to {produced}", steps)
            wanted = settings_text(x + steps, y, width, height, "N").encode()
            expect(settled == wanted, "settings after the steps", wanted, settled)
        caught_up = time.monotonic() - released
        print(f"{steps} steps of {produced} key-downs; settled {caught_up:.2f} s after the key was released")
        window = wait_for("the window at its last place with the focus",
                          lambda: focused_panel((x + steps, y, width, height)), 10)
        time.sleep(0.5)
        expect(read(folder, "ZANTO.INI") == wanted, "no step beyond the key-downs", wanted,
               read(folder, "ZANTO.INI"))
        end_with_escape(panel, window)
    finally:
        panel.stop()


def case_shrink_below_zero(program, folder, wine, assets):
    """Up, then Left, held in set-size mode from a 2 x 2 window: the file
    holds every step below zero, and the program neither ends nor hangs."""
    x, y, size = 100, 80, 2
    panel, window = start_for_keys(program, folder, wine, settings_text(x, y, size, size, "N").encode(), assets)
    try:
        xdotool("key", "F9")
        height, width = size, size
        for key, keysym in [("Up", 0xFF52), ("Left", 0xFF51)]:
            produced = hold(key, 1.5)
            if wine:
                steps = steps_taken(panel, keysym, produced)
                height, width = (height - steps, width) if key == "Up" else (height, width - steps)
                wait_for_settings(panel, folder, settings_text(x, y, width, height, "N").encode(), 30)
            else:
                # Repeats the program has not taken yet fold into one step.
                settled, _ = settled_settings(panel, folder, 10)
                _, _, width, height = geometry_of(settled)
                steps = size - (height if key == "Up" else width)
            expect(steps >= 3, f"{key} steps", ">= 3", steps)
        expect(height < 0 and width < 0, "stepped below zero", "< 0", (width, height))
        window = wait_for("a window with the focus", focused_panel, 10)
        print(f"the window system shows the {width} x {height} window as {window[4]} x {window[5]}")
        end_with_escape(panel, window)
    finally:
        panel.stop()


# --- under a window manager --------------------------------------------------
# Each case starts the panel under the manager with managed_run and finds its
# frame with managed_panel, both told where the frame stands (placement).


def settings_unchanged(folder, content, what):
    expect(read(folder, "ZANTO.INI") == content, what, content, read(folder, "ZANTO.INI"))


def end_unchanged(panel, window, folder, content, what):
    """A moment for anything the program would store, the file checked, then Escape."""
    time.sleep(0.3)
    settings_unchanged(folder, content, what)
    end_with_escape(panel, window)


def case_managed_starts(program, folder, wine, assets, placement):
    """Five starts in a row: the frame where X, Y, WIDTH and HEIGHT say, and
    the file never written."""
    outer = (100, 80, 400, 500)
    content = settings_text(*outer).encode()
    for start in range(1, 6):
        with managed_run(placement, program, folder, wine, content, assets, outer) as (panel, window):
            if start == 1:
                print(f"frame extents (left, right, top, bottom): {frame_extents(window[0])}")
            end_unchanged(panel, window, folder, content, f"settings during start {start}")
        settings_unchanged(folder, content, f"settings after start {start}")


def case_managed_set_position(program, folder, wine, assets, placement):
    """F11, three Rights and a Down move the frame by exactly (3, 1)."""
    x, y, width, height = 100, 80, 400, 400
    with managed_run(placement, program, folder, wine, settings_text(x, y, width, height).encode(), assets,
                     (x, y, width, height)) as (panel, window):
        xdotool("key", "F11")
        wait_for("the set-position overlay", lambda: green_in_middle(window) >= OVERLAY_SHOWN, 10)
        for key, dx, dy in [("Right", 1, 0), ("Right", 2, 0), ("Right", 3, 0), ("Down", 3, 1)]:
            xdotool("key", key)
            wait_for_settings(panel, folder, settings_text(x + dx, y + dy, width, height).encode(), 10)
            window = wait_for(f"the frame rebuilt at {x + dx}, {y + dy} with the focus",
                              lambda: managed_panel(placement, (x + dx, y + dy, width, height)), 10)
        end_unchanged(panel, window, folder, settings_text(x + 3, y + 1, width, height).encode(),
                      "settings after the steps")


def case_managed_move_resize(program, folder, wine, assets, placement):
    """A move and a resize by the manager are stored as the frame's place and
    size, and the next start puts the frame there."""
    outer = (100, 80, 400, 500)
    with managed_run(placement, program, folder, wine, settings_text(*outer).encode(), assets,
                     outer) as (panel, window):
        xdotool("windowmove", window[0], "230", "170")
        moved = wait_for("the frame moved", lambda: (lambda r: r if r and r[:2] != outer[:2] else None)(
            outer_rect(window[0])), 10)
        wait_for_settings(panel, folder, settings_text(*moved).encode(), 10)
        xdotool("windowsize", window[0], "300", "300")
        resized = wait_for("the client area resized", lambda: (lambda r: r if r and client_rect(window[0])[2:] == (
            300, 300) else None)(outer_rect(window[0])), 10)
        wait_for_settings(panel, folder, settings_text(*resized).encode(), 10)
        print(f"moved and resized by the manager: the frame is {resized}")
        end_with_escape(panel, window)
    content = settings_text(*resized).encode()
    with managed_run(placement, program, folder, wine, content, assets, resized) as (panel, window):
        end_unchanged(panel, window, folder, content, "settings at the next start")


def case_managed_border_toggle(program, folder, wine, assets, placement):
    """F12 twice: borderless at the frame's place and size, then framed there
    again; nothing stored."""
    outer = (100, 80, 400, 500)
    content = settings_text(*outer).encode()
    with managed_run(placement, program, folder, wine, content, assets, outer) as (panel, window):
        pressed = time.monotonic()
        with key_given(window[0], "F12") as presses:
            try:
                window = wait_for("the borderless window with the focus", lambda: (lambda w: w if w and frame_extents(
                    w[0]) in (None, (0, 0, 0, 0)) and client_rect(w[0]) == outer else None)(focused_panel()), 10)
            except Failure:
                expect(False, "the borderless window at the frame's place with the focus", f"client {outer}, no frame",
                       f"{panel_windows_seen()}; F12 presses the server gave the framed window {window[0]} (their "
                       f"modifier states): {presses}; the program's processes:\n"
                       f"{process_states(panel.process.pid)}")
        print(f"borderless with the focus {time.monotonic() - pressed:.2f} s after F12")
        with key_given(window[0], "F12"):
            window = wait_for("the framed window back in its place", lambda: managed_panel(placement, outer), 10)
        end_unchanged(panel, window, folder, content, "settings after F12 twice")


def case_managed_minimise(program, folder, wine, assets, placement):
    """Minimising and restoring through the manager store nothing."""
    outer = (100, 80, 400, 500)
    content = settings_text(*outer).encode()
    with managed_run(placement, program, folder, wine, content, assets, outer) as (panel, window):
        xdotool("windowminimize", window[0])
        wait_for("the window minimised", lambda: not viewable(window[0]), 10)
        time.sleep(0.3)
        settings_unchanged(folder, content, "settings while minimised")
        xdotool("windowactivate", window[0])
        window = wait_for("the window restored with the focus", lambda: managed_panel(placement, outer), 10)
        end_unchanged(panel, window, folder, content, "settings after restoring")


def case_managed_read_only(program, folder, wine, assets, placement):
    """With a read-only settings file the panel starts and Escape gives 0; a
    move then ends it in the error box, which takes the keyboard."""
    outer = (100, 80, 400, 500)
    content = settings_text(*outer).encode()
    with managed_run(placement, program, folder, wine, content, assets, outer,
                     read_only_settings=True) as (panel, window):
        time.sleep(1.0)
        expect(panel.process.poll() is None, "still running after the start", None, panel.process.returncode)
        end_with_escape(panel, window)

    with managed_run(placement, program, folder, wine, content, assets, outer,
                     read_only_settings=True) as (panel, window):
        xdotool("windowmove", window[0], "230", "170")
        box = wait_for(f'a box captioned "{ERROR_CAPTION}"', lambda: shown_window(ERROR_CAPTION), 10)
        wait_for("the box with the keyboard focus", lambda: focused_window() == int(box[0], 16), 5)
        # Wine takes the focus from X's FocusIn a moment later, and a Return
        # before that is lost (seen in some runs of the Windows tests): a
        # second press closes it, as a user's would. A box that never takes
        # the keyboard stays whatever is pressed.
        for presses in range(1, 4):
            xdotool("key", "Return")  # to whichever window has the focus
            closed = wait_until_gone(box[0], 2)
            if closed:
                break
        expect(closed, "the box closed by Return", "closed", f"shown after {presses} presses")
        if presses > 1:
            print(f"the box closed at Return number {presses}")
        code = panel.wait_exit(10)
        expect(code == 1, "exit code after the error report", 1, code)
        settings_unchanged(folder, content, "the read-only file")


def case_managed_hold_arrow(program, folder, wine, assets, placement):
    """Right held for 2 s in set-position mode: stepping stops within 0.5 s
    of the release, and Escape then ends the program within 1 s."""
    x, y, width, height = 100, 80, 400, 400
    with managed_run(placement, program, folder, wine, settings_text(x, y, width, height).encode(), assets,
                     (x, y, width, height)) as (panel, window):
        xdotool("key", "F11")
        wait_for("the set-position overlay", lambda: green_in_middle(window) >= OVERLAY_SHOWN, 10)
        produced = hold("Right", 2.0)
        released = time.monotonic()
        settled, changed = settled_settings(panel, folder, 10)
        steps = geometry_of(settled)[0] - x
        print(f"{steps} steps of {produced} key-downs; the last {changed - released:.2f} s after the release")
        expect(steps >= 1, "steps made", ">= 1", steps)
        expect(changed - released <= 0.5, "seconds from the release to the last step", "<= 0.5",
               round(changed - released, 2))
        window = wait_for("the frame at its last place with the focus",
                          lambda: managed_panel(placement, (x + steps, y, width, height)), 10)
        pressed = time.monotonic()
        xdotool("key", "Escape")
        code = panel.wait_exit(5)
        ended = time.monotonic() - pressed
        expect(code == 0, "exit code after Escape", 0, code)
        expect(ended <= 1.0, "seconds from Escape to the end", "<= 1", round(ended, 2))


# The cases by the arguments they take, in the order CTest lists them.
# The program with calls below it wrapped (probed_panel.cpp), natively only.
PROBED_CASES = {
    "class_not_registered": only_on("native")(case_class_not_registered),
}
CASES = {
    "bordered": case_bordered,
    "borderless": case_borderless,
    "missing_icon": case_missing_icon,
    "bad_integer": case_bad_integer,
    "read_only": case_read_only,
    "no_display": only_on("native")(case_no_display),
    "stale_manager": only_on("native")(case_stale_manager),
}
KEY_CASES = {
    "set_position": case_set_position,
    "hold_right": case_hold_right,
    "shrink_below_zero": case_shrink_below_zero,
}
# Under openbox, started by the driver for each case and ended with it. The
# Windows build runs the starts, the placement keys and a read-only settings
# file, as users of it on a Linux desktop do.
MANAGED_CASES = {
    "managed_starts": case_managed_starts,
    "managed_set_position": case_managed_set_position,
    "managed_move_resize": only_on("native")(case_managed_move_resize),
    "managed_border_toggle": only_on("native")(case_managed_border_toggle),
    "managed_minimise": only_on("native")(case_managed_minimise),
    "managed_read_only": case_managed_read_only,
    "managed_hold_arrow": case_managed_hold_arrow,
}
TABLES = (
    Table("probed", PROBED_CASES, ("{probed}",)),
    Table("window", CASES, ("{panel}",)),
    Table("keys", KEY_CASES, ("--assets", "{assets}", "{panel}")),
    Table("managed", MANAGED_CASES, ("--manager", "openbox", "--assets", "{assets}", "{panel}"), "openbox."),
)
WINDOW_CASES = {**PROBED_CASES, **CASES}


def main():
    if listed(TABLES, sys.argv):
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--assets", help="folder of the generated pictures (placement-key and managed cases)")
    parser.add_argument("--manager", help="window manager program the managed cases run under (natively)")
    parser.add_argument("program")
    parser.add_argument("case", choices=sorted({**WINDOW_CASES, **KEY_CASES, **MANAGED_CASES}))
    args = parser.parse_args()
    if args.case in {**KEY_CASES, **MANAGED_CASES} and not args.assets:
        print("the placement-key and managed cases need --assets")
        return 1
    if args.case in MANAGED_CASES and not args.manager:
        print("the managed cases run under a window manager (--manager)")
        return 1
    if args.case in MANAGED_CASES and args.wine and not runs_on(MANAGED_CASES[args.case], "wine"):
        print(f"under Wine the managed cases are {sorted(n for n, c in MANAGED_CASES.items() if runs_on(c, 'wine'))}")
        return 1
    if args.case != "no_display" and not os.environ.get("DISPLAY"):
        print("DISPLAY is not set: these tests need an X display (scripts/test starts one)")
        return 1

    folder = tempfile.mkdtemp(prefix="panel-e2e-")
    try:
        program = os.path.abspath(args.program)
        if args.case in MANAGED_CASES:
            with WindowManager(args.manager, os.path.join(folder, "manager.log")):
                MANAGED_CASES[args.case](program, folder, args.wine, args.assets, FramePlacement(args.wine))
        elif args.case in KEY_CASES:
            KEY_CASES[args.case](program, folder, args.wine, args.assets)
        else:
            WINDOW_CASES[args.case](program, folder, args.wine)
        print(f"{args.case}: passed")
        return 0
    except CannotRun as reason:
        print(f"{args.case}: FAILED: cannot run here: {reason}")
        return 1
    except (Failure, RuntimeError) as failure:
        print(f"{args.case}: FAILED: {failure}")
        for name, what in [("output.log", "program output"), ("manager.log", "window manager output")]:
            log = os.path.join(folder, name)
            if os.path.exists(log):
                with open(log, "rb") as f:
                    print(f"{what}:\n" + f.read().decode("utf-8", "replace"))
        return 1
    finally:
        if args.wine:
            wait_for_wineserver()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
