# Cross build for 64-bit ARM Linux (Raspberry Pi OS 64-bit is Debian for
# arm64) with Debian's cross compilers, against the arm64 libraries that
# multiarch puts beside the native ones.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")
# Tests and tools of this build run under qemu's user-mode emulation; the
# arm64 loader and libraries come from multiarch, so no binfmt registration.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
