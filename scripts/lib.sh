# Shared by the scripts: package installation, builds, a private X display.
# Sourced, not run.

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Runs a command as root: through sudo for any other user.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# iproute2 and procps for the tests: the network-namespace cases' ip and tc,
# and the ps that reports what a program that hangs waits in; nftables for
# the announcements they drop at random (a kernel without netem does too). engine-sim's QR
# codes: libqrcodegencpp-dev, and zbar-tools to read them back in the tests;
# tmux for the terminal of 30 rows the code must stay whole in.
# The card image's settings tests: wpasupplicant's wpa_passphrase and
# openssh-client's ssh-keygen, as the image runs them.
native_packages=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-image-dev libgl1-mesa-dev
  libgl1-mesa-dri libglu1-mesa-dev libgtest-dev libgmock-dev libbenchmark-dev libstb-dev libcairo2-dev
  libfreetype-dev fonts-dejavu-core xvfb xauth xdotool x11-utils xfonts-base imagemagick python3
  locales libx11-6 libxtst6 libx11-dev libxtst-dev openbox lintian emscripten libboost-dev
  iproute2 procps nftables libqrcodegencpp-dev zbar-tools tmux wpasupplicant openssh-client)
# The web page's tests and the demo's screenshot of it: headless Chromium;
# the page's tests also in Firefox and WebKitGTK's MiniBrowser, each through
# its own automation (MiniBrowser through WebKitWebDriver).
browser_packages=(chromium firefox-esr webkit2gtk-driver)
windows_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  googletest wine wine64 e2fsprogs)
# The arm64 cross build (Raspberry Pi OS 64-bit), its libraries from Debian's
# multiarch, and qemu to run its programs and tests here.
arm64_packages=(crossbuild-essential-arm64 qemu-user-static libsdl2-dev:arm64 libsdl2-image-dev:arm64
  libgl-dev:arm64 libgl1-mesa-dri:arm64 libglu1-mesa-dev:arm64 libx11-dev:arm64 libxtst-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64 libqrcodegencpp-dev:arm64)

# Installs the Debian packages that are not installed yet.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y --no-install-recommends "${missing[@]}"
}

# The arm64 packages, after letting apt install arm64 packages beside the
# native ones (multiarch).
ensure_arm64_packages() {
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    as_root dpkg --add-architecture arm64
    as_root apt-get update
  fi
  ensure_packages "${arm64_packages[@]}"
}

# Makes a locale the way Debian keeps it (the comma-separator tests need one
# whose decimal separator is a comma): its line in /etc/locale.gen, then
# locale-gen. Every install or upgrade of Debian's locales package rebuilds
# the locales from that file, so one made otherwise is lost at the next one;
# call this after the last install.
ensure_locale() {
  local name=$1
  local line="$name ${name##*.}"
  grep -qxF "$line" /etc/locale.gen 2>/dev/null || echo "$line" | as_root tee -a /etc/locale.gen >/dev/null
  locale -a 2>/dev/null | grep -qix "${name/UTF-8/utf8}" && return 0
  as_root locale-gen
}

# build_into FOLDER BUILD_TYPE [--toolchain NAME [--host HOST_FOLDER]] [CMAKE_ARGUMENT...]
# Configures and builds FOLDER (in the repository) as BUILD_TYPE, warnings as
# errors. With --toolchain (its file in cmake/, without .cmake): a cross
# build that takes its pictures from the native build HOST_FOLDER (default
# build). The further arguments go to cmake as they are, after ours.
build_into() {
  configure_into "$@"
  cmake --build "$repo_root/$1"
}

# build_into's configuration alone, for builds of single targets.
configure_into() {
  local folder=$1 type=$2
  shift 2
  local toolchain="" host=build
  while [ $# -gt 0 ]; do
    case $1 in
      --toolchain) toolchain=$2; shift 2 ;;
      --host) host=$2; shift 2 ;;
      *) break ;;
    esac
  done
  local cross=()
  # The Windows build compiles the QR code library from Debian's source.
  if [ "$toolchain" = mingw-w64-x86_64 ]; then
    "$repo_root/scripts/fetch-qrcodegen-source" "$repo_root/$folder/qrcodegen-source"
  fi
  [ -n "$toolchain" ] && cross=(-DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/$toolchain.cmake"
                                -DPANEL_HOST_BUILD_DIR="$repo_root/$host")
  cmake -S "$repo_root" -B "$repo_root/$folder" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DPANEL_WARNINGS_AS_ERRORS=ON "${cross[@]}" "$@"
}

# bin_folder BUILD_FOLDER: the folder of a configured build's programs and
# what they serve, as its CMake cache names it.
bin_folder() {
  local folder
  folder=$(sed -n 's/^PANEL_BIN_DIR:[A-Z]*=//p' "$1/CMakeCache.txt" 2>/dev/null)
  if [ -z "$folder" ]; then
    echo "$1 names no programs' folder (PANEL_BIN_DIR): configure it first" >&2
    return 1
  fi
  echo "$folder"
}

# copy_pictures BIN FOLDER: the pictures and the icon of the programs' folder
# BIN into FOLDER, for a panel that runs there.
copy_pictures() { cp -f "$1"/*.txr "$1"/*.bmp "$1"/*.ico "$2"/; }

# The test builds carry line tables only (-g1): backtraces keep file and line,
# and they compile a fifth faster than with full debug information.
test_flags=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

build_native() { build_into build RelWithDebInfo "${test_flags[@]}"; }
configure_native() { configure_into build RelWithDebInfo "${test_flags[@]}"; }
build_windows() { build_into build-windows RelWithDebInfo --toolchain mingw-w64-x86_64 "${test_flags[@]}"; }
# Nobody runs benchmarks under emulation.
build_arm64() {
  build_into build-arm64 RelWithDebInfo --toolchain aarch64-linux-gnu "${test_flags[@]}" -DPANEL_BENCHMARKS=OFF
}

# The native build again with AddressSanitizer and UndefinedBehaviorSanitizer,
# for the tests only: -O1 (about half the compile time of -O2 with the
# sanitizers), line tables, no benchmarks, no web page (the plain build tests it).
# Without -Werror (cmake takes the last value given): GCC 12 warns falsely
# about code the sanitizers instrument.
build_sanitized() {
  build_into build-asan RelWithDebInfo -DPANEL_WARNINGS_AS_ERRORS=OFF -DPANEL_SANITIZE=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DPANEL_BENCHMARKS=OFF -DPANEL_WEB_PAGE=OFF
}

# How the sanitized programs report: exit codes of their own, so that a
# finding is never taken for an exit code a test expects (the panel's error
# report ends it with 1). No leak check: Mesa's driver leaves blocks behind
# and is unloaded before the check, so they cannot be told apart from ours
# (bench/soak watches memory over time instead).
export_sanitizer_options() {
  export ASAN_OPTIONS="exitcode=86:detect_leaks=0:strict_string_checks=1:detect_stack_use_after_return=1"
  export UBSAN_OPTIONS="exitcode=87:print_stacktrace=1:halt_on_error=1"
}

# The loaded lane's load: busy loops that keep half of the cores this
# process may use (nproc, which heeds taskset) busy, one loop per two cores
# and at least one, as a simulator beside the panel takes cores. They run at
# normal priority (nice 0, as a game does) and pinned to no core, so the
# tests compete with them for every core; stop_load ends them.
load_pids=()
start_load() {
  local cores count i
  cores=$(nproc)
  count=$((cores / 2))
  [ "$count" -ge 1 ] || count=1
  for i in $(seq 1 "$count"); do
    sh -c 'while :; do :; done' &
    load_pids+=($!)
  done
  echo "== load: $count busy loops at nice 0 beside the command ($cores cores)"
}

stop_load() {
  [ ${#load_pids[@]} -gt 0 ] || return 0
  kill "${load_pids[@]}" 2>/dev/null || true
  wait "${load_pids[@]}" 2>/dev/null || true
  load_pids=()
}

# Starts a private Xvfb and exports DISPLAY; stop_display ends it.
xvfb_pid=""
start_display() {
  local fdfile
  fdfile=$(mktemp)
  mkdir -p "$repo_root/build"
  # -noreset: the server would otherwise reset whenever its last client left
  # (between two test cases) and refuse the next one while it does.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fdfile" >"$repo_root/build/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

stop_display() {
  if command -v wineserver >/dev/null 2>&1 && [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}

# Starts a window manager (e.g. openbox) on DISPLAY and waits until it has
# announced itself and finished starting (it lists its clients only once it
# has taken the windows already there); stop_window_manager ends it.
wm_pid=""
start_window_manager() {
  "$1" >"$repo_root/build/$1.log" 2>&1 &
  wm_pid=$!
  local i
  for i in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" &&
      xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -qF "(WINDOW)" && return 0
    sleep 0.1
  done
  echo "$1 did not start" >&2
  return 1
}

stop_window_manager() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  wm_pid=""
}
