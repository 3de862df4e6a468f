#!/bin/sh
# engine-sim, the simulator stand-in and data server, from beside this command.
exec "$(dirname "$(readlink -f "$0")")/../lib/engine-panel/engine-sim" "$@"
