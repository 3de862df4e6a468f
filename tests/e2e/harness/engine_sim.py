"""engine-sim as the cases run it: serving the simulator link or a data
server, its options tried at once, its output in a file.
"""

import os
import signal
import subprocess
import tempfile
import time

from .checks import expect, wait_for
from .processes import wait_or_kill


# Wine's loader ends a process whose DLLs fail to initialize before any of its
# own code runs, with status c0000142 (exit code 66, its low byte). Seen in CI
# once, as five Wine programs started at once: Wine's fault, not engine-sim's.
WINE_DLL_INIT_FAILED = "failed, status c0000142"
# Distinct values, far from zero on every dial.
FIXED = "Torque1=0.853,Torque2=0.5,PropRPM1=0.95,PropRPM2=0.7,ITT1=2000,ITT2=1500," \
        "NH1=96.5,NL1=80,NH2=70,NL2=60"


class EngineSim:
    """engine-sim started on the test's link, its output in a file."""

    def __init__(self, program, folder, wine, link, args, cwd=None):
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
                                        stdin=subprocess.DEVNULL, start_new_session=True, cwd=cwd)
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
            wait_or_kill(self.process)
        self.log.close()
        return self.process.returncode


def start_serving(sims, program, folder, wine, link, args):
    """Starts engine-sim with args, keeps it in sims for the clean-up and
    waits until it serves."""
    sims.append(EngineSim(program, folder, wine, link, args))
    sims[-1].wait_serving(60 if wine else 10)


def start_engine_sim(program, folder, wine, args):
    link = f"engine-panel-net-e2e-{os.getpid()}-{time.monotonic_ns()}"
    sim = EngineSim(program, folder, wine, link, ["--tcp", "0", "--separator", "."] + args)
    wait_for("engine-sim's port", lambda: "tcp port:" in sim.output() or sim.process.poll() is not None,
             60 if wine else 10)
    # The source's notices on standard error (a taken UDP port, say) may come first.
    ports = [line for line in sim.output().splitlines() if line.startswith("tcp port: ")]
    expect(len(ports) == 1, "engine-sim's port line", "tcp port: N", sim.output()[:400])
    return sim, int(ports[0].split(": ")[1]), link


def stop_all(panel, sims):
    for sim in sims:
        sim.stop()
    if panel is not None:
        panel.stop()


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
