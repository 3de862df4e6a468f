#!/usr/bin/env python3
"""End-to-end tests of the panel fed by engine-sim over the simulator link,
natively or as the Windows build under Wine, on the X display named by
DISPLAY. Both programs meet on a link name of the test's own.

    sim_link_e2e.py [--wine] --assets FOLDER --engine-sim PROGRAM [--shots FOLDER] PANEL CASE
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import panel_e2e as e2e
from panel_e2e import Failure, expect, wait_for

# Wine's loader ends a process whose DLLs fail to initialize before any of its
# own code runs, with status c0000142 (exit code 66, its low byte). Seen in CI
# once, as five Wine programs started at once: Wine's fault, not engine-sim's.
WINE_DLL_INIT_FAILED = "failed, status c0000142"

# Distinct values, far from zero on every dial.
FIXED = "Torque1=0.853,Torque2=0.5,PropRPM1=0.95,PropRPM2=0.7,ITT1=2000,ITT2=1500," \
        "NH1=96.5,NL1=80,NH2=70,NL2=60"


class EngineSim:
    """engine-sim started on the test's link, its output in a file."""

    def __init__(self, program, folder, wine, link, args):
        env = dict(os.environ, ENGINE_PANEL_LINK=link)
        if wine:
            env.setdefault("WINEPREFIX", "/tmp/engine-panel-wineprefix")
            env["WINEDEBUG"] = "-all"
        self.log_path = tempfile.mktemp(prefix="engine-sim-", suffix=".log", dir=folder)
        self.log = open(self.log_path, "wb")
        command = (["wine", program] if wine else [program]) + args
        self.env = env
        self.image = os.path.basename(program)
        self.process = subprocess.Popen(command, env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True)
        self.wine = wine

    def output(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def last_count(self, label):
        """The last "label: N" it printed ("exchanges", "requests"), 0 before the first."""
        counts = [int(line.split(": ")[1]) for line in self.output().splitlines() if line.startswith(label + ": ")]
        return counts[-1] if counts else 0

    def wait_serving(self, seconds):
        """Serving once it has printed its first exchange count."""
        wait_for("engine-sim serving", lambda: "exchanges:" in self.output() or self.process.poll() is not None,
                 seconds)
        expect(self.process.poll() is None, "engine-sim is running", None, self.process.returncode)

    def stop(self):
        if self.process.poll() is None:
            if self.wine:
                # Wine's console programs take no signals from Unix: close it as the task manager does.
                subprocess.run(["wine", "taskkill", "/im", self.image], capture_output=True, timeout=60,
                               env=self.env)
            else:
                self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(timeout=10)
        self.log.close()
        return self.process.returncode


def start_serving(sims, program, folder, wine, link, args):
    """Starts engine-sim with args, keeps it in sims for the clean-up and
    waits until it serves."""
    sims.append(EngineSim(program, folder, wine, link, args))
    sims[-1].wait_serving(60 if wine else 10)


def end_without_box(panel, window):
    """No message box came; Escape ends the panel with 0."""
    expect(e2e.window_named("Error") is None, "no message box")
    e2e.end_with_escape(panel, window)


def stop_all(panel, sims):
    for sim in sims:
        sim.stop()
    if panel is not None:
        panel.stop()


def client_pixels(window):
    """The window's contents as bytes."""
    shot = subprocess.run(["import", "-window", window[0], "-depth", "8", "rgb:-"], capture_output=True,
                          timeout=30).stdout
    expect(len(shot) > 0, "a screenshot of the window")
    return shot


def case_follows_engine_sim(panel_program, sim_program, folder, wine, assets, shots):
    """Zeros before engine-sim; its values after a re-creation (F12 twice);
    zeros again at once when it stops, its values again within a second when
    it is back, without a re-creation; no box, and Escape ends with 0."""
    link = f"engine-panel-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    settings = e2e.settings_text(100, 80, 400, 400).encode()
    panel, window = e2e.start_for_keys(panel_program, folder, wine, settings, assets)
    sims = []
    try:
        time.sleep(0.5)
        zeros = client_pixels(window)
        start_serving(sims, sim_program, folder, wine, link, ["--fixed", FIXED])
        time.sleep(0.5)
        expect(client_pixels(window) == zeros, "zeros until the window is re-created")

        for _ in range(2):
            e2e.xdotool("key", "F12")
            time.sleep(0.3)
            window = wait_for("the panel window with the focus", e2e.focused_panel, 30)
        values = wait_for("engine-sim's values shown after the re-creation",
                          lambda: (lambda p: p if p != zeros else None)(client_pixels(window)), 10)

        expect(sims[-1].stop() == 0, "engine-sim ends with 0")
        wait_for("zeros once engine-sim has stopped", lambda: client_pixels(window) == zeros, 2)

        start_serving(sims, sim_program, folder, wine, link, ["--fixed", FIXED])
        started = time.monotonic()
        wait_for("engine-sim's values again without a re-creation", lambda: client_pixels(window) == values, 3)
        print(f"values back {time.monotonic() - started:.2f} s after engine-sim said it was serving")
        end_without_box(panel, window)
    finally:
        stop_all(panel, sims)


def case_records_32(panel_program, sim_program, folder, wine, assets, shots):
    """A server that takes only 32-bit reads (engine-sim --records 32, as
    older interface modules and their stand-ins): the panel opens the link
    and shows its values; the same values from plain engine-sim, which takes
    both forms, give the very same pixels."""
    link = f"engine-panel-e2e-{os.getpid()}-{time.monotonic_ns()}"
    os.environ["ENGINE_PANEL_LINK"] = link
    settings = e2e.settings_text(100, 80, 400, 400).encode()
    sims = []
    panel = None
    try:
        start_serving(sims, sim_program, folder, wine, link, ["--records", "32", "--fixed", FIXED])
        panel, window = e2e.start_for_keys(panel_program, folder, wine, settings, assets)
        time.sleep(0.5)
        only32 = client_pixels(window)
        expect(sims[-1].stop() == 0, "engine-sim --records 32 ends with 0")
        # Only a picture of served values changes when the server goes.
        wait_for("the picture changing once engine-sim --records 32 has stopped",
                 lambda: client_pixels(window) != only32, 2)
        start_serving(sims, sim_program, folder, wine, link, ["--fixed", FIXED])
        wait_for("the same picture from plain engine-sim", lambda: client_pixels(window) == only32, 3)
        end_without_box(panel, window)
    finally:
        stop_all(panel, sims)


def run_at_once(commands, env, timeout):
    """Runs every command at the same time (each Wine start takes seconds);
    (exit code, stdout, stderr) of each, in order."""
    processes = [subprocess.Popen(c, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                  text=True, env=env) for c in commands]
    results = []
    for process in processes:
        try:
            out, err = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            out, err = process.communicate()
        results.append((process.returncode, out, err))
    return results


def run_options(command, option_lists, env, wine):
    """Runs command with each of option_lists at once; (exit code, stdout,
    stderr) of each, in order. A run Wine failed to start is run once more."""
    # The loader's errors tell a start Wine failed from the program's own exit.
    env = dict(env, WINEDEBUG="-all,err+module") if wine else env
    results = run_at_once([command + options for options in option_lists], env, 60)
    for i, (options, (_, _, err)) in enumerate(zip(option_lists, results)):
        if wine and WINE_DLL_INIT_FAILED in err:
            print(f"Wine did not start {' '.join(options)} ({err.strip()}): once more")
            results[i] = run_at_once([command + options], env, 60)[0]
    return results


def case_engine_sim_cli(panel_program, sim_program, folder, wine, assets, shots):
    """--help, bad arguments, a second server on the same link, and a stop."""
    link = f"engine-panel-e2e-{os.getpid()}-{time.monotonic_ns()}"
    command = ["wine", sim_program] if wine else [sim_program]
    env = dict(os.environ, ENGINE_PANEL_LINK=link, WINEDEBUG="-all")
    help_run = subprocess.run(command + ["--help"], capture_output=True, text=True, timeout=120, env=env)
    expect(help_run.returncode == 0, "exit code of --help", 0, help_run.returncode)
    expect("Usage: engine-sim" in help_run.stdout, "usage text", "Usage: engine-sim ...", help_run.stdout[:80])
    bads = (["--speed", "0"], ["--fixed", "Torque3=1"], ["--bogus"], ["--speed"], ["--records", "64"])
    for bad, (code, _, err) in zip(bads, run_options(command, bads, env, wine)):
        expect(code == 2, f"exit code for {bad}", 2, f"{code}, standard error: {err!r}")
        expect("engine-sim:" in err and "--help" in err, f"message for {bad}", "engine-sim: ...", err)

    first = EngineSim(sim_program, folder, wine, link, [])
    try:
        first.wait_serving(60 if wine else 10)
        second = subprocess.run(command, capture_output=True, text=True, timeout=60, env=env)
        expect(second.returncode == 2, "exit code of a second engine-sim", 2, second.returncode)
        expect("already" in second.stderr, "the second says a server is running", "... already ...", second.stderr)
    finally:
        code = first.stop()
    expect(code == 0, "exit code of engine-sim when stopped", 0, code)
    if wine:
        return
    # Ctrl+C, kill's default and a closed terminal all end it cleanly.
    for stop_signal in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        sim = EngineSim(sim_program, folder, wine, link, [])
        sim.wait_serving(10)
        sim.process.send_signal(stop_signal)
        code = sim.process.wait(timeout=10)
        sim.log.close()
        expect(code == 0, f"exit code after {stop_signal.name}", 0, code)
        last = sim.output().strip().splitlines()[-1]
        expect(last.startswith("exchanges: "), f"the count printed at exit after {stop_signal.name}", "exchanges: N",
               last)


CASES = {
    "follows_engine_sim": case_follows_engine_sim,
    "records_32": case_records_32,
    "engine_sim_cli": case_engine_sim_cli,
}


def print_logs(folder):
    """Prints every log the programs left in folder."""
    for place, _, names in sorted(os.walk(folder)):
        for name in sorted(n for n in names if n.endswith(".log")):
            with open(os.path.join(place, name), "rb") as f:
                print(f"{os.path.relpath(os.path.join(place, name), folder)}:\n" + f.read().decode("utf-8", "replace"))


def run_cases(cases, prefix, extra=()):
    """The drivers' command line: runs one case in a fresh folder and, when
    it fails, prints every log the programs left there. extra names further
    options every case of the driver needs, handed to it by name."""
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
            e2e.wait_for_wineserver()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run_cases(CASES, "sim-link-e2e-"))
