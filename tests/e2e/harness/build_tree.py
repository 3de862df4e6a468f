"""Where a build folder keeps its programs and what they serve: the folder
its CMake cache names (PANEL_BIN_DIR), for the scripts and benchmarks that
are given a build folder rather than the programs."""

import os


def bin_folder(build):
    """The programs' folder of BUILD, which must have been configured."""
    cache = os.path.join(build, "CMakeCache.txt")
    try:
        with open(cache) as f:
            for line in f:
                if line.startswith("PANEL_BIN_DIR:"):
                    return line.rstrip("\n").split("=", 1)[1]
    except FileNotFoundError:
        pass
    raise FileNotFoundError(f"{cache} names no programs' folder (PANEL_BIN_DIR): configure {build} first")
