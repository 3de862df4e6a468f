#!/usr/bin/env python3
"""engine-sim's man page against its --help: every option --help shows is
named in the page and the page names no option engine-sim lacks; every
source --help shows is in the page's SYNOPSIS.

Usage: man_options_check.py ENGINE_SIM MAN_PAGE
"""
import re
import subprocess
import sys

# An option's row of --help: two blanks, the option, its value's form.
HELP_ROW = re.compile(r"^  (--[a-z][a-z0-9-]*)(?: (\S+))?", re.MULTILINE)
OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")


def help_options(engine_sim):
    """The options and the --source kinds of engine-sim's --help rows."""
    text = subprocess.run([engine_sim, "--help"], capture_output=True, text=True, timeout=30, check=True).stdout
    rows = HELP_ROW.findall(text)
    options = {name for name, _ in rows}
    sources = {re.match(r"[a-z]+", value).group() for name, value in rows if name == "--source"}
    return options, sources


def man_text(path):
    """The page's text with groff's minus signs and font changes plain."""
    with open(path, encoding="utf-8") as page:
        text = page.read()
    return re.sub(r"\\f[BIRP]", "", text.replace("\\-", "-"))


def synopsis(text):
    match = re.search(r"^\.SH SYNOPSIS\n(.*?)^\.SH ", text, re.MULTILINE | re.DOTALL)
    return match.group(1) if match else ""


def main():
    engine_sim, page = sys.argv[1:3]
    options, sources = help_options(engine_sim)
    text = man_text(page)
    named = set(OPTION.findall(text))
    faults = []
    for option in sorted(options - named):
        faults.append(f"{option}: in engine-sim --help, missing from {page}")
    for option in sorted(named - options):
        faults.append(f"{option}: named in {page}, not an option of engine-sim --help")
    synopsis_words = set(re.findall(r"[a-z]+", synopsis(text)))
    for source in sorted(sources - synopsis_words):
        faults.append(f"--source {source}: in engine-sim --help, missing from the SYNOPSIS of {page}")
    for fault in faults:
        print(fault)
    print(f"expected options {sorted(options)}, sources {sorted(sources)}")
    print(f"actual options {sorted(named)}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
