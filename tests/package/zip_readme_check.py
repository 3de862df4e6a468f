#!/usr/bin/env python3
"""The Windows zip's README.txt against the README, the manual in docs/ and
the programs, so that the text a Windows user reads says what they say:

  - its version is the project's;
  - every --option it names is engine-sim's (or FlightGear's --generic), and
    every --source one engine-sim's --help names;
  - every command on a line of its own is one the docs show (without .exe;
    an upper-case word of the docs, HOST or PORT, stands for any value);
  - every settings block is lines of one of the docs' INI blocks, and its
    settings section names the sections of the user guide's settings file;
  - its keys are the user guide's placement keys, no more and no fewer;
  - every text in double quotes is a command file of the zip, or a command,
    or stands in the docs as it is (a message, a title, a setting's name);
    every command file of the zip is named;
  - every port, address and number of four digits or more, and every text in
    brackets ([LAN]), stands in the docs too.
Each fault is printed as "README.txt:LINE: what", and the exit code is then 1.

Usage: zip_readme_check.py ROOT ENGINE_SIM
       zip_readme_check.py --self-test
"""

import re
import subprocess
import sys
from dataclasses import dataclass, field
from pathlib import Path

FOREIGN_OPTIONS = {"--generic"}
OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")
NUMBER = re.compile(r"(?<![\w.])(?:\d+(?:\.\d+){3}|\d{4,})(?![\w.]*\d)")
BRACKETED = re.compile(r"\[[A-Z][A-Z ]*\]")
QUOTED = re.compile(r'"([^"]+)"')


@dataclass
class Sources:
    """What README.txt is checked against."""
    docs: str                 # README.md and docs/*.md, one text
    guide: str                # docs/user-guide.md
    options: set
    sources: set
    command_files: set
    version: str
    commands: list = field(init=False)

    def __post_init__(self):
        prose = re.sub(r"```.*?```", "", self.docs, flags=re.DOTALL)
        spans = re.findall(r"`([^`]+)`", prose)
        blocks = re.findall(r"^ {4}(\S.*?)(?:\s+#\s.*)?$", prose, re.MULTILINE)
        self.commands = [placeholder_pattern(words(c)) for c in spans + blocks if c.startswith(("engine-sim", "--"))]


def words(text):
    return " ".join(text.split())


def placeholder_pattern(command):
    """A command of the docs as a pattern: HOST, PORT and the like stand for any value."""
    parts = re.split(r"([A-Z]{3,})", command)
    return re.compile("".join(r"\S+?" if re.fullmatch(r"[A-Z]{3,}", p) else re.escape(p) for p in parts))


def read_sources(root, engine_sim):
    pages = [root / "README.md", *sorted((root / "docs").glob("*.md"))]
    docs = "\n".join(page.read_text(encoding="utf-8") for page in pages)
    text = subprocess.run([engine_sim, "--help"], capture_output=True, text=True, timeout=30, check=True).stdout
    kinds = {kind for found in re.findall(r"--source ([a-z|]+)", text) for kind in found.split("|")}
    version = re.search(r"project\(\w+ VERSION (\S+)", (root / "CMakeLists.txt").read_text()).group(1)
    files = {path.name for path in (root / "packaging" / "commands").glob("*.cmd")}
    return Sources(docs, (root / "docs" / "user-guide.md").read_text(encoding="utf-8"), set(OPTION.findall(text)),
                   kinds, files, version)


def section(text, title):
    """The body of README.txt's section whose title (underlined with dashes) starts so."""
    lines = text.split("\n")
    starts = [i for i in range(1, len(lines)) if re.fullmatch(r"-{3,}", lines[i])]
    for n, at in enumerate(starts):
        if lines[at - 1].startswith(title):
            end = starts[n + 1] - 1 if n + 1 < len(starts) else len(lines)
            return "\n".join(lines[at + 1:end])
    return ""


def ini_blocks(text, indent):
    """Runs of lines at this indent that begin with [SECTION], each followed by KEY=VALUE lines."""
    found = []
    for match in re.finditer(rf"((?:^{indent}\[[A-Z]+\]\n(?:^{indent}[A-Z]+=.*\n)+)+)", text, re.MULTILINE):
        found.append((match.start(), [line.strip() for line in match.group(1).strip("\n").split("\n")]))
    return found


def guide_keys(guide):
    table = re.search(r"^## Placing the panel\n(.*?)^## ", guide, re.MULTILINE | re.DOTALL).group(1)
    return set(re.findall(r"^\| (?!key |-)([^|]+?) \|", table, re.MULTILINE))


def check(readme, sources):
    faults = []

    def fault(offset, what):
        faults.append((readme.count("\n", 0, offset) + 1, what))

    title = re.match(r"ENGINE PANEL (\S+)", readme)
    if not title or title.group(1) != sources.version:
        fault(0, f"version {title.group(1) if title else 'none'}, expected the project's {sources.version}")
    for match in OPTION.finditer(readme):
        if match.group() not in sources.options | FOREIGN_OPTIONS:
            fault(match.start(), f"{match.group()}: no option of engine-sim --help")
    for match in re.finditer(r"--source ([a-z]+)", readme):
        if match.group(1) not in sources.sources:
            fault(match.start(), f"--source {match.group(1)}: no source of engine-sim --help")
    check_commands(readme, sources, fault)
    check_settings(readme, sources, fault)
    check_keys(readme, sources, fault)
    check_quoted(readme, sources, fault)
    docs = words(sources.docs)
    for pattern, kind in ((NUMBER, "number"), (BRACKETED, "text")):
        for match in pattern.finditer(readme):
            if match.group() not in docs:
                fault(match.start(), f"{kind} {match.group()}: not in the docs")
    return [f"README.txt:{line}: {what}" for line, what in sorted(faults)]


def check_commands(readme, sources, fault):
    for match in re.finditer(r"^ {2}((?:engine-sim\.exe|--)\S*.*)$", readme, re.MULTILINE):
        command = words(match.group(1).replace("engine-sim.exe", "engine-sim"))
        if not any(pattern.fullmatch(command) for pattern in sources.commands):
            fault(match.start(), f"command {command}: the docs show no such command")


def check_settings(readme, sources, fault):
    fenced = re.findall(r"```ini\n(.*?)```", sources.docs, re.DOTALL)
    docs_blocks = [lines for _, lines in ini_blocks("\n\n".join(fenced), "")]
    for offset, lines in ini_blocks(readme, "  "):
        if not any(lines == block[i:i + len(lines)] for block in docs_blocks for i in range(len(block))):
            fault(offset, f"settings {' '.join(lines)}: no INI block of the docs holds these lines")
    body = section(readme, "THE SETTINGS FILE")
    named = set(re.findall(r"^ {2}(\[[A-Z]+\])", body, re.MULTILINE))
    settings = re.search(r"^## Settings\n.*?```ini\n(.*?)```", sources.guide, re.MULTILINE | re.DOTALL).group(1)
    expected = set(re.findall(r"^\[[A-Z]+\]", settings, re.MULTILINE))
    if named != expected:
        fault(readme.find(body), f"settings sections {sorted(named)}, the user guide's {sorted(expected)}")


def check_keys(readme, sources, fault):
    body = section(readme, "KEYS")
    keys = set(re.findall(r"^(\S+) {2,}", body, re.MULTILINE))
    if "arrow keys" in body:
        keys.add("arrows")
    expected = guide_keys(sources.guide)
    if keys != expected:
        fault(readme.find(body), f"keys {sorted(keys)}, the user guide's {sorted(expected)}")


def check_quoted(readme, sources, fault):
    docs = words(sources.docs)
    named = set()
    for match in QUOTED.finditer(readme):
        text = words(match.group(1))
        if text.endswith(".cmd"):
            named.add(text)
            if text not in sources.command_files:
                fault(match.start(), f'"{text}": no command file of the zip')
        elif not text.startswith(("engine-sim.exe", "--")) and text not in docs:
            fault(match.start(), f'"{text}": not in the docs')
    for name in sorted(sources.command_files - named):
        fault(len(readme), f'"{name}": a command file of the zip that README.txt does not name')


def self_test():
    docs = """# Panel
    engine-sim --source link --tcp 8000   # the server
`--generic=socket,out,30,HOST,5500,udp,engine-panel` (HOST 127.0.0.1), "initialization failed.", [LAN].
## Settings
```ini
[LAN]
USELAN=Y
ZANTOPORT=8000
[WINDOW]
X=0
```
## Placing the panel
| key | what it does |
|---|---|
| F12 | border |
| arrows | move |
## Next
"""
    sources = Sources(docs, docs, {"--source", "--tcp"}, {"link", "xplane"}, {"Serve.cmd"}, "1.0.0")
    good = """ENGINE PANEL 1.0.0

KEYS
----
F12      border; the arrow keys move it

THE SETTINGS FILE, ZANTO.INI
----------------------------
  [LAN]       USELAN
  [WINDOW]    X

  [LAN]
  USELAN=Y
  ZANTOPORT=8000

  engine-sim.exe --source link --tcp 8000
  --generic=socket,out,30,127.0.0.1,5500,udp,engine-panel

"Serve.cmd" says "initialization failed." in [LAN] mode on port 8000.
"""
    # (what is planted, the text with it, the fault it must give)
    cases = [
        ("nothing", good, []),
        ("another version", good.replace("1.0.0", "1.0.1"),
         ["README.txt:1: version 1.0.1, expected the project's 1.0.0"]),
        ("an option engine-sim lacks", good.replace("--tcp 8000\n", "--tcp 8000 --quiet\n"),
         ["README.txt:16: --quiet: no option of engine-sim --help",
          "README.txt:16: command engine-sim --source link --tcp 8000 --quiet: the docs show no such command"]),
        ("a source engine-sim lacks", good.replace("--source link", "--source fsx"),
         ["README.txt:16: --source fsx: no source of engine-sim --help",
          "README.txt:16: command engine-sim --source fsx --tcp 8000: the docs show no such command"]),
        ("another port", good.replace("--tcp 8000\n", "--tcp 8001\n"),
         ["README.txt:16: command engine-sim --source link --tcp 8001: the docs show no such command",
          "README.txt:16: number 8001: not in the docs"]),
        ("a setting the docs lack", good.replace("ZANTOPORT=8000\n", "ZANTOPORT=8000\n  LOG=Y\n"),
         ["README.txt:12: settings [LAN] USELAN=Y ZANTOPORT=8000 LOG=Y: no INI block of the docs holds these lines"]),
        ("a section left out", good.replace("  [WINDOW]    X\n", ""),
         ["README.txt:9: settings sections ['[LAN]'], the user guide's ['[LAN]', '[WINDOW]']"]),
        ("a key left out", good.replace("; the arrow keys move it", ""),
         ["README.txt:5: keys ['F12'], the user guide's ['F12', 'arrows']"]),
        ("a command file the zip lacks", good.replace('"Serve.cmd"', '"Serve all.cmd"'),
         ['README.txt:19: "Serve all.cmd": no command file of the zip',
          'README.txt:20: "Serve.cmd": a command file of the zip that README.txt does not name']),
        ("a message the docs lack", good.replace("initialization failed.", "initialisation failed."),
         ['README.txt:19: "initialisation failed.": not in the docs']),
        ("a title the docs lack", good.replace("in [LAN] mode", "in [NET] mode"),
         ["README.txt:19: text [NET]: not in the docs"]),
    ]
    failed = 0
    for planted, text, expected in cases:
        actual = check(text, sources)
        if actual != expected:
            failed += 1
            print(f"self-test, {planted}: expected", *expected, "actual", *actual, sep="\n  ", file=sys.stderr)
    if failed:
        return 1
    print(f"self-test: {len(cases)} cases, each fault found and nothing else")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    root = Path(sys.argv[1])
    faults = check((root / "packaging" / "README.txt").read_text(encoding="utf-8"), read_sources(root, sys.argv[2]))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print("packaging/README.txt: says what the docs and engine-sim --help say")
    return 0


if __name__ == "__main__":
    sys.exit(main())
