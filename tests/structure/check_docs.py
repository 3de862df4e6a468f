#!/usr/bin/env python3
"""Checks that the README and the manual in docs/ send a reader to real places.

In README.md and docs/*.md:
  - every relative link and picture names a file or folder of the tree, and
    an anchor after # names a heading of the page it points at;
  - every path in backticks that starts at a top-level folder of the tree
    (`render/panel_math.h`, `pi/root/`; * as a wildcard) exists;
  - every command shown, in backticks or on an indented line, is real: a
    script of the tree (`./scripts/demo`, `bench/soak`) exists, may be run,
    and knows each --option it is shown with (its text or that of the Python
    beside it that it names holds the option); engine-sim and
    engine-panel-find are shown only with options their --help lists, and
    --source only with the sources engine-sim's --help names;
  - an --option in backticks on its own belongs to engine-sim,
    engine-panel-find, a script the same paragraph names, or FlightGear.
Each fault is printed as "FILE:LINE: what" and the exit code is then 1.

Usage: check_docs.py ROOT ENGINE_SIM ENGINE_PANEL_FIND
       check_docs.py --self-test
"""

import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

# fgfs's options the user guide tells the user to give FlightGear.
FOREIGN_OPTIONS = {"--generic", "--data", "--max-fps"}
OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
CODE_SPAN = re.compile(r"`([^`]+)`")
FENCE = re.compile(r"^\s*```")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def help_text(program):
    return subprocess.run([program, "--help"], capture_output=True, text=True, timeout=30, check=True).stdout


class Programs:
    """The options and sources of the two programs, read from their --help."""

    def __init__(self, engine_sim, engine_panel_find):
        sim_help = help_text(engine_sim)
        self.options = {"engine-sim": set(OPTION.findall(sim_help)),
                        "engine-panel-find": set(OPTION.findall(help_text(engine_panel_find)))}
        self.sources = {kind for kinds in re.findall(r"--source ([a-z|]+)", sim_help) for kind in kinds.split("|")}


def slug(heading):
    """The anchor a heading gets when the page is shown: lower case, no punctuation, - for blanks."""
    text = re.sub(r"[^\w\- ]", "", heading.replace("`", "").strip().lower())
    return text.replace(" ", "-")


def anchors(path):
    found, seen = set(), {}
    for line in prose_lines(path.read_text(encoding="utf-8")):
        match = HEADING.match(line[1])
        if match:
            base = slug(match.group(1))
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else f"{base}-{count}")
    return found


def prose_lines(text):
    """(line number, line) outside fenced blocks."""
    fenced = False
    for number, line in enumerate(text.split("\n"), start=1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def paragraphs(text):
    """(first line number, text) of each paragraph outside fenced blocks; an indented block is one too."""
    block, start = [], 0
    for number, line in prose_lines(text):
        if line.strip():
            if not block:
                start = number
            block.append(line)
        elif block:
            yield start, "\n".join(block)
            block = []
    if block:
        yield start, "\n".join(block)


def line_of(paragraph_start, paragraph, offset):
    return paragraph_start + paragraph.count("\n", 0, offset)


class Checker:
    def __init__(self, root, programs):
        self.root = root
        self.programs = programs
        self.top = {name for name in os.listdir(root) if name != ".git" and not name.startswith(("build", "dist"))}
        self.faults = []

    def fault(self, path, line, what):
        self.faults.append(f"{path.relative_to(self.root).as_posix()}:{line}: {what}")

    def check_page(self, path):
        text = path.read_text(encoding="utf-8")
        for start, paragraph in paragraphs(text):
            self.check_links(path, start, paragraph)
            if paragraph.startswith("    "):
                for offset, line in self.block_lines(paragraph):
                    self.check_command(path, line_of(start, paragraph, offset), line, set())
            else:
                self.check_spans(path, start, paragraph)

    @staticmethod
    def block_lines(paragraph):
        offset = 0
        for line in paragraph.split("\n"):
            yield offset, re.sub(r"\s+#\s.*$", "", line.strip())
            offset += len(line) + 1

    def check_links(self, path, start, paragraph):
        prose = CODE_SPAN.sub(lambda m: " " * len(m.group(0)), paragraph)
        for match in LINK.finditer(prose):
            target = match.group(1)
            if re.match(r"[a-z]+:", target):
                continue
            line = line_of(start, paragraph, match.start())
            name, _, anchor = target.partition("#")
            linked = Path(os.path.normpath(path.parent / name)) if name else path
            shown = os.path.relpath(linked, self.root)
            if not linked.exists():
                self.fault(path, line, f"link {target}: no file {shown}")
            elif anchor and linked.suffix == ".md" and anchor not in anchors(linked):
                self.fault(path, line, f"link {target}: no heading #{anchor} in {shown}")

    def check_spans(self, path, start, paragraph):
        spans = [(m.start(), " ".join(m.group(1).split())) for m in CODE_SPAN.finditer(paragraph)]
        scripts = set()
        for offset, span in spans:
            script = self.script_of(span)
            if script:
                scripts.add(script)
        for offset, span in spans:
            line = line_of(start, paragraph, offset)
            if span.startswith("--"):
                self.check_bare_options(path, line, span, scripts)
            elif " " in span or self.script_of(span) or span.split("/")[0] in ("engine-sim", "engine-panel-find"):
                self.check_command(path, line, span, scripts)
            else:
                self.check_path(path, line, span)

    def script_of(self, span):
        """The script a command runs, as a path in the tree, or None. A path alone is a
        command when it is ./ one or names no file type and no folder (`bench/run`)."""
        words = self.command_words(span)
        if not words or "/" not in words[0] or "*" in words[0]:
            return None
        first = words[0].removeprefix("./")
        if first.split("/")[0] not in self.top:
            return None
        alone = len(words) == 1 and not words[0].startswith("./")
        if alone and (first.endswith("/") or Path(first).suffix or (self.root / first).is_dir()):
            return None
        return first

    @staticmethod
    def command_words(line):
        words = line.split()
        while words and (words[0] == "sudo" or re.fullmatch(r"[A-Z_]+=\S*", words[0])):
            words.pop(0)
        return words

    def check_path(self, path, line, span):
        name = span.rstrip("/")
        if name.split("/")[0] not in self.top or re.search(r"[\s<>]", name):
            return
        found = list(self.root.glob(name)) if "*" in name else (self.root / name).exists()
        if not found:
            self.fault(path, line, f"`{span}`: no such file in the tree")

    def check_command(self, path, line, command, scripts):
        for part in re.split(r"\s*(?:&&|\|\|?|;)\s*", command):
            words = self.command_words(part)
            if not words:
                continue
            program = words[0].removesuffix(".exe")
            options = {option for word in words[1:] for option in OPTION.findall(word.split("=")[0])}
            if program in self.programs.options:
                self.check_program_options(path, line, program, words[1:], options)
            elif self.script_of(part):
                self.check_script(path, line, self.script_of(part), options)

    def check_program_options(self, path, line, program, words, options):
        for option in sorted(options - self.programs.options[program]):
            self.fault(path, line, f"{program} {option}: not an option of {program} --help")
        self.check_sources(path, line, words)

    def check_sources(self, path, line, words):
        for word, value in zip(words, words[1:]):
            kind = re.match(r"[a-z]*", value).group()
            if word == "--source" and kind not in self.programs.sources:
                self.fault(path, line, f"engine-sim --source {kind}: no such source in engine-sim --help")

    def check_script(self, path, line, script, options):
        file = self.root / script
        if not file.is_file():
            self.fault(path, line, f"{script}: no such script")
            return
        if not os.access(file, os.X_OK):
            self.fault(path, line, f"{script}: not executable")
        known = self.script_text(file)
        for option in sorted(options):
            if not re.search(rf"(?<![\w-]){re.escape(option)}(?![\w-])", known):
                self.fault(path, line, f"{script} {option}: the script knows no such option")

    @staticmethod
    def script_text(file):
        """The script's text and that of the Python beside it that it names."""
        text = file.read_text(encoding="utf-8", errors="replace")
        halves = [p for p in file.parent.glob("*.py") if p != file and p.name in text]
        return text + "".join(p.read_text(encoding="utf-8", errors="replace") for p in halves)

    def check_bare_options(self, path, line, span, scripts):
        known = set(FOREIGN_OPTIONS).union(*self.programs.options.values())
        for script in scripts:
            file = self.root / script
            if file.is_file():
                known |= set(OPTION.findall(self.script_text(file)))
        words = span.split()
        for option in sorted({option for word in words for option in OPTION.findall(word.split("=")[0])}):
            if option not in known:
                owners = ", ".join(["engine-sim", "engine-panel-find", *sorted(scripts)])
                self.fault(path, line, f"`{span}`: {option} is no option of {owners} or FlightGear")
        self.check_sources(path, line, words)


def check_tree(root, programs):
    checker = Checker(root, programs)
    for page in [root / "README.md", *sorted((root / "docs").glob("*.md"))]:
        checker.check_page(page)
    return checker.faults


def write_tree(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def self_test():
    # One fault of each kind beside the same things done right; links and
    # paths in fenced blocks, web links and a link in backticks are no links.
    readme = """    ./scripts/run-me          # fine
    ./scripts/run-me --gone   # an option the script lacks

# Title

[Guide](docs/guide.md), [its part](docs/guide.md#a-part-of-it), [a page](https://example.org/x),
[missing](docs/missing.md), [no such part](docs/guide.md#nowhere), `[code](not-a-link)`.

![A picture](docs/shot.png) ![gone](docs/gone.png)

Run `scripts/run-me --fast`, `scripts/plain`, `scripts/absent` and `bench/soak --minutes 1`;
`engine-sim --tcp 8000 --source xplane=1.2.3.4`, `engine-sim --bogus`, `engine-sim --source nowhere`,
`engine-panel-find --name X`, `fgfs --anything`; `--tcp 0`, `--fast`, `--generic=socket`, `--ghost`.
`app/main.cpp`, `app/gone.h`, `tests/*_test.py`, `tests/*_none.py`, `pi/`, `build/tools/engine-sim`.

```ini
[LAN]
see [this](nowhere.md) `app/nothing.h`
```
"""
    guide = "# Guide\n\n## A part of it\n\nBack to [the README](../README.md#title).\n"
    files = {
        "README.md": readme, "docs/guide.md": guide, "docs/shot.png": "",
        "scripts/run-me": "#!/bin/sh\ncase $1 in --fast) ;; esac\n", "scripts/plain": "",
        "bench/soak": "#!/bin/sh\nexec python3 soak_half.py\n", "bench/soak_half.py": "add('--minutes')\n",
        "app/main.cpp": "", "tests/a_test.py": "", "pi/find/main.cpp": "",
        "engine-sim": "#!/bin/sh\necho 'Usage: engine-sim [--source model|link|xplane[=HOST]]\n  --tcp PORT\n'\n",
        "engine-panel-find": "#!/bin/sh\necho 'Usage: engine-panel-find [--name NAME]'\n",
    }
    expected = [
        "README.md:2: scripts/run-me --gone: the script knows no such option",
        "README.md:7: link docs/missing.md: no file docs/missing.md",
        "README.md:7: link docs/guide.md#nowhere: no heading #nowhere in docs/guide.md",
        "README.md:9: link docs/gone.png: no file docs/gone.png",
        "README.md:11: scripts/plain: not executable",
        "README.md:11: scripts/absent: no such script",
        "README.md:12: engine-sim --bogus: not an option of engine-sim --help",
        "README.md:12: engine-sim --source nowhere: no such source in engine-sim --help",
        "README.md:13: `--ghost`: --ghost is no option of engine-sim, engine-panel-find, bench/soak, "
        "scripts/absent, scripts/plain, scripts/run-me or FlightGear",
        "README.md:14: `app/gone.h`: no such file in the tree",
        "README.md:14: `tests/*_none.py`: no such file in the tree",
    ]
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        write_tree(root, files)
        for name in ("scripts/run-me", "bench/soak", "engine-sim", "engine-panel-find"):
            (root / name).chmod(0o755)
        actual = check_tree(root, Programs(root / "engine-sim", root / "engine-panel-find"))
    if actual != expected:
        print("self-test: expected", *expected, "actual", *actual, sep="\n  ", file=sys.stderr)
        return 1
    print(f"self-test: the fixture's {len(expected)} faults found, and nothing else")
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    root = Path(sys.argv[1]).resolve()
    faults = check_tree(root, Programs(sys.argv[2], sys.argv[3]))
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"{root}: every link, path and command of README.md and docs/ is real")
    return 0


if __name__ == "__main__":
    sys.exit(main())
