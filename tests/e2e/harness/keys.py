"""Keys held as a user holds them, with the X server's auto-repeat at a fast
keyboard's rate.
"""

import time

from .x_display import xdotool
from .x_keys import AutoRepeat, KeyPressCounter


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
