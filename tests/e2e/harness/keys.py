"""Keys held as a user holds them, with the X server's auto-repeat at a fast
keyboard's rate.
"""

import contextlib
import time

from .checks import Failure, wait_for
from .x_display import focused_window, xdotool
from .x_keys import AutoRepeat, KeyPressCounter, KeysAtWindow, keyboard_grab_held


# A fast keyboard: auto-repeat after 250 ms, then every 33 ms (30 a second).
REPEAT_DELAY_MS, REPEAT_INTERVAL_MS = 250, 33


def hold(key, seconds):
    """Holds a key down with the server's auto-repeat at the fast keyboard's
    rate; returns how many key-downs the server produced."""
    with AutoRepeat(REPEAT_DELAY_MS, REPEAT_INTERVAL_MS), KeyPressCounter() as counter:
        xdotool("keydown", key)
        time.sleep(seconds)
        xdotool("keyup", key)
    return counter.presses


def steps_taken(panel, keysym, produced):
    """The key-downs the program received: natively every one the server
    produced; under Wine those that reached it (Wine gives keys pressed while
    a window is being rebuilt to no window)."""
    if not panel.wine:
        return produced
    received = panel.key_downs_received(keysym)
    print(f"the server produced {produced} key-downs, {received} reached the program under Wine")
    return received


@contextlib.contextmanager
def key_given(window_id, key):
    """Presses key (to the focused window) and waits until the X server gave
    window_id the press. One the server gave no window of ours (seen in full
    runs: the focused panel given no press at all) is no key the program
    could act on: it is sent again, at most twice, and what the server did
    with it is printed. A press the window was given and the program did not
    act on still fails the case. Yields the presses the window was given
    (their modifier states), for the case's own report."""
    with KeysAtWindow(window_id, key) as keys, KeyPressCounter() as processed:
        xdotool("key", key)
        for attempt in range(3):
            try:
                wait_for(f"the {key} press given to the window", lambda: keys.presses or None, 3)
                break
            except Failure:
                if attempt == 2:
                    break
                print(f"{key} given to no window of the panel's {window_id} within 3 s (presses the server "
                      f"processed: {processed.presses}; the keyboard held by another client: "
                      f"{keyboard_grab_held()}; focus: {focused_window()}): sent again")
                xdotool("key", key)
        yield keys.presses
