"""The panel under a window manager: the manager frames the bordered window;
X, Y, WIDTH and HEIGHT are the frame's, and the framing itself is no move.
Each managed case holds one FramePlacement for all its starts.
"""

import contextlib
import os
import time

from .checks import Failure, expect, wait_for
from .panel import TITLE, Panel
from .settings_files import prepare_with_pictures, read_only
from .window_manager import client_rect, frame_extents, outer_rect
from .x_display import focused_window, shown_window, top_windows, viewable


class FramePlacement:
    """Where the manager's frame stands for a stored rectangle. Natively it is
    the rectangle itself. Under Wine the client area lies where Windows' own
    frame would put it, inside the manager's frame, which is of another size:
    the frame stands off the stored rectangle by a constant that the first
    start shows, and every later one must keep."""

    def __init__(self, wine):
        self.offset = None if wine else (0, 0, 0, 0)

    def outer(self, stored):
        return tuple(s + o for s, o in zip(stored, self.offset))

    def learn(self, window_id, stored):
        if self.offset is not None:
            return

        def settled():
            first = outer_rect(window_id)
            time.sleep(0.5)
            return first if first is not None and outer_rect(window_id) == first else None

        frame = wait_for("the frame settled", settled, 5)
        self.offset = tuple(f - s for f, s in zip(frame, stored))
        print(f"the frame stands off the stored rectangle by {self.offset} (x, y, width, height)")


def managed_panel(placement, outer=None):
    """The shown panel window with the keyboard focus and a frame around it
    (and, if given, that outer rectangle): (id, title, client x, y, width,
    height), client coordinates on the screen. A borderless window that is
    just going away does not count; placement says where the frame stands."""
    window = shown_window(TITLE)
    if window is None or focused_window() != int(window[0], 16) or frame_extents(window[0]) in (None, (0, 0, 0, 0)):
        return None
    if outer is not None and outer_rect(window[0]) != placement.outer(outer):
        return None
    return (window[0], window[1], *client_rect(window[0]))


def panel_windows_seen():
    """What a failed wait for a panel window saw: each window of the panel's
    title (shown or not, its frame extents and client rectangle) and the
    focus, as one line."""
    seen = [f"{w[0]} {'shown' if viewable(w[0]) else 'hidden'} frame {frame_extents(w[0])} client {client_rect(w[0])}"
            for w in top_windows() if w[1] == TITLE]
    focus = focused_window()
    return f"{'; '.join(seen) or 'no panel window'}; focus {hex(focus) if focus is not None else None}"


@contextlib.contextmanager
def managed_run(placement, program, folder, wine, settings, assets, outer, read_only_settings=False):
    """The panel started under the manager, its framed window at the outer
    rectangle: yields (panel, window) and stops the program afterwards."""
    path = os.path.join(folder, "ZANTO.INI")
    if os.path.exists(path):
        os.chmod(path, 0o644)
    prepare_with_pictures(folder, settings, assets)
    with read_only(path, wine) if read_only_settings else contextlib.nullcontext():
        panel = Panel(program, folder, wine)
        try:
            window = panel.wait_started("the framed panel window with the focus", lambda: managed_panel(placement))
            placement.learn(window[0], outer)
            try:
                # A manager that has not framed the window yet when it is shown
                # gets it fitted once it has.
                window = wait_for("the frame in its place", lambda: managed_panel(placement, outer), 3)
            except Failure:
                expect(False, "the frame at the stored place and size", placement.outer(outer),
                       outer_rect(window[0]))
            yield panel, window
        finally:
            panel.stop()
