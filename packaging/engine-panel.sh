#!/bin/sh
# Starts the engine panel in the user's own folder: the panel reads its
# pictures and ZANTO.INI from the current folder. The folder is filled on
# first use with the pictures, a default ZANTO.INI and the shipped aircraft
# profiles; files already there (the user's settings, pictures or profiles
# the user replaced) are never overwritten.
set -eu
here=$(dirname "$(readlink -f "$0")")
lib="$here/../lib/engine-panel"
folder="${XDG_DATA_HOME:-$HOME/.local/share}/engine-panel"
mkdir -p "$folder/aircraft"
for file in "$lib"/*.txr "$lib"/*.bmp "$lib"/plane2.ico "$lib"/ZANTO.INI "$lib"/aircraft/*.INI; do
  [ -e "$file" ] || continue
  target="$folder/${file#"$lib"/}"
  [ -e "$target" ] || cp "$file" "$target"
done
cd "$folder"
exec "$lib/engine-panel" "$@"
