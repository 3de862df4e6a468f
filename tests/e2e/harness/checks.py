"""What every case is made of: a check that fails with the expected and the
actual value, and a bounded wait.
"""

import time


class Failure(Exception):
    pass


class CannotRun(Exception):
    """What this machine lacks for a case: a failure too, never a skip, so that
    a case the test command cannot run is never taken for one that passed."""


def expect(condition, what, expected=None, actual=None):
    if not condition:
        detail = "" if expected is None and actual is None else f": expected {expected!r}, got {actual!r}"
        raise Failure(what + detail)


def wait_for(what, probe, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = probe()
        if result:
            return result
        time.sleep(0.1)
    raise Failure(f"{what} did not happen within {seconds} s")
