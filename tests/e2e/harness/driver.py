"""What every driver's command line shares: the list of its CTest entries
for CMake, and the run of one case.

    DRIVER --list HOST [TABLE]

prints one line for each case the driver runs on HOST (native, wine or
qemu): the case's CTest name after the host's prefix (e2e., wine.e2e.,
arm64.e2e.), then the driver's arguments, the case's name last. Arguments
in braces ({panel}, {assets}, ...) are the paths CMake fills in for the
host. The drivers' CASES tables are the one place that names the cases.
"""

import argparse
import os
import shutil
import sys
import tempfile
from typing import NamedTuple

from .checks import CannotRun, Failure
from .panel import wait_for_wineserver

HOSTS = ("native", "wine", "qemu")
# Where a case runs unless only_on says otherwise.
NATIVE_AND_WINE = ("native", "wine")


def only_on(*hosts):
    """Marks a case as run only on hosts (of HOSTS)."""
    def mark(case):
        case.hosts = hosts
        return case
    return mark


def runs_on(case, host):
    return host in getattr(case, "hosts", NATIVE_AND_WINE)


class Table(NamedTuple):
    """Cases that take the same arguments before their name. group comes
    before each case's name in its CTest name ("openbox."); hosts limits
    where the table's cases run."""
    name: str
    cases: dict
    args: tuple
    group: str = ""
    hosts: tuple = HOSTS


def listed(tables, argv):
    """When argv asks for the list (--list HOST [TABLE]): prints it for those
    tables (or the one named) and returns True."""
    if len(argv) not in (3, 4) or argv[1] != "--list" or argv[2] not in HOSTS:
        return False
    host, wanted = argv[2], argv[3] if len(argv) == 4 else None
    for table in tables:
        if wanted not in (None, table.name):
            continue
        for name, case in table.cases.items():
            if host in table.hosts and runs_on(case, host):
                print(" ".join([table.group + name, *table.args, name]))
    return True


def reported(name, case):
    """Runs case() and prints how it ended; the driver's exit status: 0
    passed, 1 failed or could not run here (the reason printed)."""
    try:
        case()
    except CannotRun as reason:
        print(f"{name}: FAILED: cannot run here: {reason}")
        return 1
    except Failure as failure:
        print(f"{name}: FAILED: {failure}")
        return 1
    print(f"{name}: passed")
    return 0


# The arguments of run_cases's drivers before the case.
PANEL_WITH_ENGINE_SIM = ("--assets", "{assets}", "--engine-sim", "{engine_sim}", "--shots", "{shots}", "{panel}")


def print_logs(folder):
    """Prints every log the programs left in folder."""
    for place, _, names in sorted(os.walk(folder)):
        for name in sorted(n for n in names if n.endswith(".log")):
            with open(os.path.join(place, name), "rb") as f:
                print(f"{os.path.relpath(os.path.join(place, name), folder)}:\n" + f.read().decode("utf-8", "replace"))


def run_cases(tables, prefix, extra=()):
    """The command line of the drivers that run the panel with engine-sim:
    runs one case in a fresh folder and, when it fails, prints every log the
    programs left there. extra names further options every case of the
    driver needs, handed to it by name."""
    if listed(tables, sys.argv):
        return 0
    cases = {name: case for table in tables for name, case in table.cases.items()}
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--assets", required=True)
    parser.add_argument("--engine-sim", required=True)
    parser.add_argument("--shots", help="folder for the screenshots a case takes")
    for option in extra:
        parser.add_argument(f"--{option}", required=True)
    parser.add_argument("program")
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        print("DISPLAY is not set: these tests need an X display (scripts/test starts one)")
        return 1
    folder = tempfile.mkdtemp(prefix=prefix)
    try:
        by_name = {name.replace("-", "_"): getattr(args, name.replace("-", "_")) for name in extra}
        cases[args.case](os.path.abspath(args.program), os.path.abspath(args.engine_sim), folder, args.wine,
                         args.assets, args.shots, **by_name)
        print(f"{args.case}: passed")
        return 0
    except Failure as failure:
        print(f"{args.case}: FAILED: {failure}")
        print_logs(folder)
        return 1
    finally:
        if args.wine:
            wait_for_wineserver()
        shutil.rmtree(folder, ignore_errors=True)
