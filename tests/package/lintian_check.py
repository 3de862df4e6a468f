#!/usr/bin/env python3
"""Runs lintian on the .deb as a packager would: every error and warning
fails, and the only tags overridden are those of the placeholder mail
address, which the package's own override file names.

    lintian_check.py PACKAGE.deb
"""

import subprocess
import sys

# The project has no mail address yet: the maintainer field and the
# changelog's signature carry a placeholder.
OVERRIDDEN = {"bogus-mail-host", "bogus-mail-host-in-debian-changelog"}


def main():
    package = sys.argv[1]
    run = subprocess.run(["lintian", "--fail-on", "none", "--show-overrides", "--tag-display-limit", "0", package],
                         capture_output=True, text=True, timeout=600)
    print(run.stdout + run.stderr)
    hints = [line.split(": ", 2) for line in run.stdout.splitlines() if line[:3] in ("E: ", "W: ", "O: ")]
    failing = [" ".join(h) for h in hints if h[0] in ("E", "W")]
    overridden = {h[2].split()[0] for h in hints if h[0] == "O"}
    ok = True
    if run.returncode != 0:
        print(f"FAILED: lintian itself ended with {run.returncode}")
        ok = False
    if failing:
        print(f"FAILED: expected no error or warning, got {len(failing)}:\n  " + "\n  ".join(failing))
        ok = False
    if overridden != OVERRIDDEN:
        print(f"FAILED: overridden tags: expected {sorted(OVERRIDDEN)}, got {sorted(overridden)}")
        ok = False
    print("lintian: passed" if ok else "lintian: FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
